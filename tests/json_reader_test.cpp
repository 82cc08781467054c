/*
 * Checks the JSON reader against one table of texts, each with its expected compact form or marked
 * as not JSON. The first test reads each text and compares what is written back, so it exercises
 * the parser and the writer together. Where Python is available, the last test gives it the same
 * table and compares only which texts are accepted. Lookups and comparisons on a parsed value are
 * tested separately.
 */
#include "json_reader.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "test_support.hpp"

namespace {

using testing_support::JsonValue;
using testing_support::parseJson;

struct JsonCase {
  std::string text;
  std::optional<std::string> read;  // the value written back compactly; nothing: not JSON
};

const JsonCase kCases[] = {
    {R"({"a":1,"b":[true,false,null],"c":"x"})", R"({"a":1,"b":[true,false,null],"c":"x"})"},
    {" \t\n\r[1 , 2]\r\n", "[1,2]"},
    {"{}", "{}"},
    {"[]", "[]"},
    {R"("")", R"("")"},
    {"-0", "-0"},
    {"0.5e-3", "0.5e-3"},
    {"1E+2", "1E+2"},
    {R"("\u00e9\ud83d\ude00\/\b\f\n\r\t\"\\")",
     "\"\xc3\xa9\xf0\x9f\x98\x80/\\u0008\\u000c\\u000a\\u000d\\u0009\\\"\\\\\""},
    {"\"za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xf0\x9f\x98\x80\"",
     "\"za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xf0\x9f\x98\x80\""},
    {R"("\u0000")", R"("\u0000")"},
    {std::string(200, '[') + std::string(200, ']'), std::string(200, '[') + std::string(200, ']')},
    // Not JSON.
    {"", std::nullopt},
    {" ", std::nullopt},
    {"[1,]", std::nullopt},
    {R"({"a":1,})", std::nullopt},
    {"01", std::nullopt},
    {"1.", std::nullopt},
    {".5", std::nullopt},
    {"+1", std::nullopt},
    {"-", std::nullopt},
    {"1e", std::nullopt},
    {"NaN", std::nullopt},
    {"Infinity", std::nullopt},
    {"[1 2]", std::nullopt},
    {R"({"a" 1})", std::nullopt},
    {R"({"a":1,"a":2})", std::nullopt},
    {"{1:2}", std::nullopt},
    {"'a'", std::nullopt},
    {"tru", std::nullopt},
    {"true false", std::nullopt},
    {"[1]x", std::nullopt},
    {R"("abc)", std::nullopt},
    {R"("\ud800")", std::nullopt},
    {R"("\udc00")", std::nullopt},
    {R"("\ud800\u0041")", std::nullopt},
    {R"("\x")", std::nullopt},
    {R"("\u12")", std::nullopt},
    {"\"a\x01\"", std::nullopt},
    {"\"a\nb\"", std::nullopt},
    {"\"\xff\"", std::nullopt},
    {"\"\xc0\xaf\"", std::nullopt},
    {"\"\xe0\x80\xaf\"", std::nullopt},
    {"\"\xed\xa0\x80\"", std::nullopt},
    {"\"\xf4\x90\x80\x80\"", std::nullopt},
    {"\"\xc3\"", std::nullopt},
};

std::string written(const JsonValue& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

TEST(JsonReader, ReadsWhatTheStandardAllowsAndNothingElse) {
  for (const auto& c : kCases) {
    const auto value = parseJson(c.text);
    if (!c.read) {
      // The message is evaluated only if the check fails, which is when there is a value to
      // dereference.
      EXPECT_FALSE(value) << c.text << " read as " << written(*value);
    } else {
      // ASSERT, not EXPECT: it leaves the test before the next line dereferences an empty
      // optional.
      ASSERT_TRUE(value) << c.text;
      EXPECT_EQ(written(*value), *c.read) << c.text;
    }
  }
  // Kept out of kCases because the depth limit is the reader's own rule, not one of JSON's
  // grammar, so Python need not agree.
  EXPECT_FALSE(parseJson(std::string(300, '[') + std::string(300, ']')));  // too deep to follow
}

TEST(JsonReader, ComparesNumbersStringsAndTruthAsTheyAreWritten) {
  const auto value = parseJson(R"({"n":-2147483648,"s":"x","t":true,"f":1.0})");
  ASSERT_TRUE(value);
  // Compared as text: std::to_string of the integer must give exactly "-2147483648".
  EXPECT_EQ((*value)["n"], -2147483648LL);
  EXPECT_FALSE((*value)["n"] == 2147483648LL);
  EXPECT_EQ((*value)["s"], "x");
  EXPECT_FALSE((*value)["s"] == "y");
  EXPECT_EQ((*value)["t"], true);
  // An integer matches only a number, so `true` doesn't pass for 1.
  EXPECT_FALSE((*value)["t"] == 1);
  EXPECT_FALSE((*value)["f"] == 1);  // 1.0 is no integer as the program writes them
  EXPECT_TRUE(value->contains("f"));
  EXPECT_FALSE(value->contains("g"));
  // A missing member reads as null, so only contains() can tell it from one written as null.
  EXPECT_EQ((*value)["g"].kind, JsonValue::Kind::kNull);
  EXPECT_EQ(value->size(), 4u);
}

#ifndef _WIN32
// Python's json, told to refuse what the standard does, takes exactly the texts this reader takes.
TEST(JsonReader, AgreesWithPythonsJson) {
  // The shell's status is nonzero if python3 can't be run, and the test is then skipped, not
  // failed.
  if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs python3";
  const testing_support::ScratchFolder folder;
  const auto script = folder / "read.py";
  // Prints one digit per file in the order given, 1 for accepted. Decoding, parsing and encoding
  // faults are all kinds of ValueError, so one handler catches them.
  testing_support::writeFile(script, R"(import json, sys
def refuse(*_): raise ValueError("not JSON")
def pairs(members):
    if len({k for k, _ in members}) != len(members): refuse()
    return dict(members)
def reads(name):
    try:
        text = open(name, "rb").read().decode("utf-8")
        value = json.loads(text, parse_constant=refuse, object_pairs_hook=pairs)
        json.dumps(value, ensure_ascii=False).encode("utf-8")  # refuses lone surrogates
        return "1"
    except ValueError:
        return "0"
print("".join(reads(name) for name in sys.argv[1:]), end="")
)");
  // `ours` gathers this reader's digits in the same order as the files are added to the command,
  // so position i means case i in both strings.
  std::string command = "python3 '" + script.string() + "'", ours;
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const auto text = folder / (std::to_string(i) + ".json");
    testing_support::writeFile(text, kCases[i].text);
    command += " '" + text.string() + "'";
    ours += parseJson(kCases[i].text) ? '1' : '0';
  }
  const auto answers = folder / "answers";
  // Must succeed before the answers are read, or there would be nothing valid to compare.
  ASSERT_EQ(std::system((command + " >'" + answers.string() + "'").c_str()), 0);
  const std::string pythons = testing_support::readFile(answers);
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    // Compared digit by digit so that a failure names the text in dispute.
    EXPECT_EQ(pythons.substr(i, 1), ours.substr(i, 1)) << kCases[i].text;
  }
}
#endif

}  // namespace
