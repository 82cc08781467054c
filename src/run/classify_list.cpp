/*
 * Passes a list through decoding, reading and classifying; two results are written through buffers
 * along the way, and maxmin.txt comes last, since its positions are final only at the end.
 */
#include "run/classify_list.hpp"

#include "classification/buffered_writer.hpp"
#include "classification/list_reader.hpp"
#include "classification/list_text.hpp"
#include "run/list_checks.hpp"

Classification classifyList(ByteSource& list, const ResultSinks& results,
                            const RunSettings& settings, const AfterStretch& after_stretch) {
  ListChecks checks(settings);
  ListText text(list);  // a UTF-16 list as the UTF-8 text it holds
  ListReader reader(text, ListReader::kDefaultBlockSize, settings.scan);
  BufferedWriter przez2(*results[kPrzez2]);
  BufferedWriter przez8(*results[kPrzez8]);
  const Classification result = classify(reader, przez2, przez8, settings.limit, settings.line_end,
                                         [&](const Classification& so_far) {
                                           // The checks run first, as their warnings are an
                                           // argument of the caller's callback.
                                           after_stretch(so_far, checks.afterStretch(so_far, text));
                                         });
  // If this throws, neither the finish() calls nor the write of maxmin.txt is reached.
  checks.atEnd(result);
  przez2.finish();
  przez8.finish();
  results[kMaxmin]->write(maxminText(result, settings.line_end));
  return result;
}
