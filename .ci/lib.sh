# The steps of .ci/run that take more than a line. Each check prints what it found and fails the
# run, with its reason, when something is not as it should be.

step() { printf '\n== %s\n' "$*"; }

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Succeeds when grep, given these arguments, finds a line in its input. It reads the whole input,
# unlike grep -q, so the command before it in a pipe is never killed by SIGPIPE, which pipefail
# would count as a failure.
holds() { grep "$@" >/dev/null; }

# Installs those of the Debian packages named that are missing.
install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if ((${#missing[@]} == 0)); then
    echo "all there"
    return
  fi
  echo "installing ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# Runs a command that uses Wine with a time limit in seconds; when it fails, says whether it
# timed out or failed by itself, and stops every Wine process it left.
wine_step() {
  local what=$1 seconds=$2
  shift 2
  local status=0
  timeout --kill-after=30 "$seconds" "$@" || status=$?
  ((status == 0)) && return
  wineserver -k 2>/dev/null || true
  if ((status == 124 || status == 137)); then
    fail "$what: no end after $seconds s; Wine hung or is far too slow on this machine"
  fi
  fail "$what: exit status $status (the output above says why)"
}

# The environment that the tests of a Windows preset run Wine in, as the preset sets it.
wine_environment() {
  case $1 in
    windows) echo "WINEDEBUG=-all WINEPREFIX=$PWD/build/windows/wine" ;;
    windows64) echo "WINEDEBUG=-all WINEARCH=win64 WINEPREFIX=$PWD/build/windows64/wine" ;;
  esac
}

# The Wine program that runs the programs of a Windows preset.
wine_program() {
  case $1 in
    windows) echo wine ;;
    windows64) echo /usr/lib/wine/wine64 ;;
  esac
}

# Creates the Wine prefix of a Windows preset, which takes a few minutes the first time.
prepare_wine_prefix() {
  local environment
  environment=$(wine_environment "$1")
  mkdir -p "build/$1/wine"
  wine_step "creating the Wine prefix for $1" 900 env $environment "$(wine_program "$1")" wineboot --init
  # Windows hides no file for its leading dot, and the tests check what the program hides.
  wine_step "showing dot files in the prefix for $1" 300 env $environment "$(wine_program "$1")" \
    reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f
  wine_step "waiting for Wine to settle in the prefix for $1" 300 env $environment wineserver -w
}

# Prints why this machine can't run a 32-bit Windows program under Wine and succeeds; fails
# (printing nothing) when it can. Installs 32-bit Wine when the kernel runs 32-bit programs.
why_32bit_wine_cannot_run() {
  local probe
  probe=$(mktemp -d)
  printf '.globl _start\n_start:\n movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' >"$probe/exit.s"
  as --32 -o "$probe/exit.o" "$probe/exit.s" && ld -m elf_i386 -o "$probe/exit" "$probe/exit.o"
  local error
  # bash, unlike execvp(), doesn't take a program the kernel refuses for a shell script.
  if ! error=$(timeout 10 bash -c '"$0"' "$probe/exit" 2>&1); then
    rm -rf "$probe"
    echo "the kernel cannot execute 32-bit x86 programs (${error##*: }${error:+; }a 32-bit probe program failed)"
    return 0
  fi
  rm -rf "$probe"
  if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
    dpkg --print-foreign-architectures | holds -x i386 || dpkg --add-architecture i386
    if ! { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y wine32:i386; } >&2
    then
      echo "32-bit Wine (wine32:i386) could not be installed"
      return 0
    fi
  fi
  local wine version
  wine="env $(wine_environment windows) wine"
  mkdir -p build/windows/wine
  if ! timeout --kill-after=10 900 $wine wineboot --init >&2 2>&1; then
    echo "Wine could not create a 32-bit prefix within 900 s"
    return 0
  fi
  if ! version=$(timeout --kill-after=10 120 $wine build/windows/klasyfikator.exe --version); then
    wineserver -k 2>/dev/null || true
    echo "the 32-bit klasyfikator.exe did not run under Wine within 120 s"
    return 0
  fi
  [[ $version == klasyfikator* ]] || { echo "the 32-bit program printed '$version'"; return 0; }
  return 1
}

# Checks that a Windows program is a stripped PE of the format given (pei-i386, pei-x86-64) and
# imports only DLLs that every Windows has.
check_windows_program() {
  local program=$1 format=$2
  objdump -f "$program" | holds "file format $format" || fail "$program is not $format"
  file "$program" | holds 'stripped' || fail "$program is not stripped"
  local dll
  for dll in $(objdump -p "$program" | awk '/DLL Name:/ { print $3 }'); do
    case ${dll,,} in
      kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | shell32.dll | api-ms-win-*) ;;
      *) fail "$program imports $dll, which is not a system DLL" ;;
    esac
  done
  # Windows Vista or later, as its imports need.
  objdump -p "$program" | holds -E '^MajorSubsystemVersion[[:space:]]+6$' ||
    fail "$program does not ask for Windows 6.0 (Vista) or later"
  # Its resources: the icon in four sizes, the version information in English and Polish that
  # Explorer shows, and the manifest.
  local icons
  icons=$(wrestool -l --type=group_icon "$program")
  [[ -n $icons ]] || fail "$program has no icon"
  [[ $(wrestool -l --type=icon "$program" | wc -l) -eq 4 ]] || fail "$program's icon lacks a size"
  local version
  version=$(wrestool -x --raw --type=version "$program" | tr -d '\0')
  holds -F 040904B0 <<<"$version" || fail "$program has no English version information"
  holds -F 041504B0 <<<"$version" || fail "$program has no Polish version information"
  strings -el "$program" | holds -x ProductName || fail "$program has no version information"
  local setting
  for setting in 'level="asInvoker"' '>true</longPathAware>' 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    strings "$program" | holds -F "$setting" || fail "$program's manifest lacks $setting"
  done
  echo "$program: $format, stripped, for Windows 6.0 on, icon, English and Polish version information and manifest, imports $(objdump -p "$program" | awk '/DLL Name:/ { printf "%s ", $3 }')"
}

# Checks that the native program gives the same results as `program` on the example list.
same_results_as_native() {
  local program=$1 ours theirs
  ours=$(mktemp -d)
  theirs=$(mktemp -d)
  cp -r examples/Dane_PR2 "$ours/"
  cp -r examples/Dane_PR2 "$theirs/"
  (cd "$ours" && "$OLDPWD/build/default/klasyfikator")
  (cd "$theirs" && "$program")
  for file in przez2.txt przez8.txt maxmin.txt; do
    cmp "$ours/$file" "$theirs/$file" || fail "$program wrote another $file"
  done
  rm -rf "$ours" "$theirs"
}

# Checks that `cmake --install` puts the program, its man page and the README in place, and
# that the man page renders without a warning.
check_install() {
  local prefix
  prefix=$(mktemp -d)
  cmake --install "$1" --prefix "$prefix"
  for file in bin/klasyfikator share/man/man1/klasyfikator.1.gz share/man/pl/man1/klasyfikator.1.gz \
    share/doc/klasyfikator/README.md \
    share/doc/klasyfikator/copyright share/bash-completion/completions/klasyfikator \
    share/locale/pl/LC_MESSAGES/klasyfikator.mo; do
    [[ -f $prefix/$file ]] || fail "cmake --install did not install $file"
  done
  LC_ALL=pl_PL.UTF-8 "$prefix/bin/klasyfikator" --help | holds '^Użycie: klasyfikator' ||
    fail "the installed program does not find its Polish catalogue"
  file "$prefix/bin/klasyfikator" | holds ', stripped' || fail "cmake --install installed an unstripped program"
  "$prefix/bin/klasyfikator" --version
  local warnings page
  for page in man1 pl/man1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/$page/klasyfikator.1.gz" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "the man page in $page draws warnings: $warnings"
  done
  LC_ALL=pl_PL.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/pl/man1/klasyfikator.1.gz" 2>/dev/null |
    holds -F "$prefix/share/doc/klasyfikator" ||
    fail "the Polish man page's ZOBACZ TAKŻE does not name where the README was installed"
  ! MANWIDTH=80 man -l "$prefix/share/man/man1/klasyfikator.1.gz" 2>/dev/null | holds -- '-‐\|[a-z]‐[a-z]*-' ||
    fail "the man page hyphenates words"
  MANWIDTH=80 man -l "$prefix/share/man/man1/klasyfikator.1.gz" 2>/dev/null | holds -F "$prefix/share/doc/klasyfikator" ||
    fail "the man page's SEE ALSO does not name where the README was installed"
  bash -c "source '$prefix/share/bash-completion/completions/klasyfikator' &&
    COMP_WORDS=(klasyfikator --su); COMP_CWORD=1; _klasyfikator && [[ \${COMPREPLY[*]} == --summary ]]" ||
    fail "the bash completion does not complete --su"
  rm -rf "$prefix"
  echo "installed bin/klasyfikator stripped, its man pages (English, Polish), README, copyright and bash completion;" \
    "the man page renders cleanly, unhyphenated, its SEE ALSO naming the prefix; Polish found"
}

# Checks what each package holds, runs the .deb's program on the example list, and checks that
# the .zip holds the 32-bit program and a README with Windows line ends.
check_packages() {
  local folder=$1 version
  version=$(build/default/klasyfikator --version | awk 'NR == 1 { print $2 }')
  local deb=$folder/klasyfikator_${version}_amd64.deb
  local tgz=$folder/klasyfikator-$version-Linux.tar.gz
  local zip=$folder/klasyfikator-$version-win32.zip
  [[ -z $(dpkg-deb --field "$deb" Depends) ]] || fail "$deb, whose program is static, depends on packages"
  expect_entries "$deb" "$(dpkg-deb --contents "$deb" | awk '{ print $6 }')" \
    ./usr/bin/klasyfikator ./usr/share/man/man1/klasyfikator.1.gz ./usr/share/man/pl/man1/klasyfikator.1.gz \
    ./usr/share/doc/klasyfikator/README.md ./usr/share/doc/klasyfikator/copyright \
    ./usr/share/doc/klasyfikator/changelog.gz ./usr/share/bash-completion/completions/klasyfikator \
    ./usr/share/locale/pl/LC_MESSAGES/klasyfikator.mo ./usr/share/klasyfikator/klasyfikator.html
  expect_entries "$tgz" "$(tar tzf "$tgz")" klasyfikator-$version-Linux/bin/klasyfikator \
    klasyfikator-$version-Linux/share/man/man1/klasyfikator.1.gz \
    klasyfikator-$version-Linux/share/man/pl/man1/klasyfikator.1.gz \
    klasyfikator-$version-Linux/share/locale/pl/LC_MESSAGES/klasyfikator.mo \
    klasyfikator-$version-Linux/share/doc/klasyfikator/copyright \
    klasyfikator-$version-Linux/share/klasyfikator/klasyfikator.html
  expect_entries "$zip" "$(unzip -Z1 "$zip")" klasyfikator-$version-win32/klasyfikator.exe \
    klasyfikator-$version-win32/README.txt klasyfikator-$version-win32/CZYTAJ.txt \
    klasyfikator-$version-win32/LICENSE.txt klasyfikator-$version-win32/Dane_PR2/ \
    klasyfikator-$version-win32/klasyfikator.html
  (cd "$folder" && sha256sum -c SHA256SUMS) || fail "SHA256SUMS doesn't match the packages"
  [[ $(awk '{ print $2 }' "$folder/SHA256SUMS" | LC_ALL=C sort) == \
    "$(cd "$folder" && ls -1 *.deb *.tar.gz *.zip | LC_ALL=C sort)" ]] ||
    fail "SHA256SUMS doesn't name every package: $(cat "$folder/SHA256SUMS")"
  echo "SHA256SUMS holds every package's checksum, and they match"

  local findings
  findings=$(lintian --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  if grep -q '^[EW]:' <<<"$findings"; then fail "lintian finds errors or warnings: $findings"; fi
  echo "lintian finds no error and no warning in $(basename "$deb")${findings:+ (only: $findings)}"

  local unpacked
  unpacked=$(mktemp -d)
  dpkg-deb -x "$deb" "$unpacked/deb"
  same_results_as_native "$unpacked/deb/usr/bin/klasyfikator"
  echo "the .deb's program gives the native program's results"
  tar xzf "$tgz" -C "$unpacked"
  local static=$unpacked/klasyfikator-$version-Linux/bin/klasyfikator
  cmp "$static" "$unpacked/deb/usr/bin/klasyfikator" || fail "the .deb and the .tar.gz hold other programs"
  file "$static" | holds 'statically linked' || fail "the .tar.gz's program is not static"
  ! objdump -T "$static" >/dev/null 2>&1 || [[ -z $(objdump -T "$static" | grep GLIBC_) ]] ||
    fail "the .tar.gz's program asks for versions of the C library: $(objdump -T "$static" | grep -o 'GLIBC_[0-9.]*' | sort -uV | tail -1)"
  same_results_as_native "$static"
  LC_ALL=pl_PL.UTF-8 "$static" --help | holds '^Użycie: klasyfikator' ||
    fail "the .tar.gz's program, unpacked elsewhere, does not find its Polish catalogue"
  echo "the .deb's and the .tar.gz's program, one and the same, is linked statically (no C library version asked for) and gives the native results"
  # Each man page sends the reader to the README where that package puts it.
  zcat "$unpacked/deb/usr/share/man/man1/klasyfikator.1.gz" | holds -F '/usr/share/doc/klasyfikator' ||
    fail "the .deb's man page names another folder for the README"
  zcat "$unpacked/klasyfikator-$version-Linux/share/man/man1/klasyfikator.1.gz" |
    holds -F 'share/doc/klasyfikator in the folder that holds bin/klasyfikator' ||
    fail "the .tar.gz's man page names another folder for the README"
  echo "the man pages of the .deb and the .tar.gz name the README's folder in each"
  unzip -q "$zip" -d "$unpacked/zip"
  check_windows_program "$unpacked/zip/klasyfikator-$version-win32/klasyfikator.exe" pei-i386
  cmp "$unpacked/zip/klasyfikator-$version-win32/klasyfikator.exe" \
    build/windows-package/klasyfikator.exe ||
    fail "the .zip's klasyfikator.exe is not the one the sources make"
  echo "the .zip holds the reproducible klasyfikator.exe, byte for byte"
  local readme page
  for readme in README.txt CZYTAJ.txt; do
    grep -q $'\r$' "$unpacked/zip/klasyfikator-$version-win32/$readme" ||
      fail "the .zip's $readme has no Windows line ends"
  done
  head -c 3 "$unpacked/zip/klasyfikator-$version-win32/CZYTAJ.txt" | cmp -s - <(printf '\xef\xbb\xbf') ||
    fail "the .zip's CZYTAJ.txt has no UTF-8 byte-order mark, which older Notepads need"
  for page in "$unpacked/deb/usr/share/klasyfikator/klasyfikator.html" \
    "$unpacked/klasyfikator-$version-Linux/share/klasyfikator/klasyfikator.html" \
    "$unpacked/zip/klasyfikator-$version-win32/klasyfikator.html"; do
    cmp "$page" build/web/klasyfikator.html || fail "$page is not the page built"
  done
  echo "the .deb, the .tar.gz and the .zip hold the page built"
  rm -rf "$unpacked"
}

# Checks that the listing of a package holds each of the entries named.
expect_entries() {
  local package=$1 listing=$2
  shift 2
  local entry
  for entry in "$@"; do
    grep -qxF "$entry" <<<"$listing" || fail "$package lacks $entry"
  done
  echo "$(basename "$package"): $(wc -l <<<"$listing") entries, $* among them"
}

# The instructions that processors before AVX may lack, or run as other instructions: VEX and
# EVEX ones (v...), AVX-512 mask ones (k...), BMI1, BMI2, LZCNT and POPCNT. (tzcnt is left out:
# it is the encoding of "rep bsf", which compilers emit for any processor where the operand can't
# be zero.) With `--any-sse`, every use of an MMX or SSE register too: the 32-bit baseline.
# Prints "COUNT FUNCTION" for each function of the files named that uses them.
functions_with_feature_instructions() {
  local any_sse=0
  if [[ $1 == --any-sse ]]; then any_sse=1; shift; fi
  objdump -d --no-show-raw-insn -C "$@" | awk -v any_sse=$any_sse '
    /^[0-9a-f]+ <.*>:$/ { fn = substr($0, index($0, "<") + 1); sub(/>:$/, "", fn); next }
    /^ +[0-9a-f]+:\t/ {
      split($0, parts, "\t"); split(parts[2], words, " ")
      # (whole names for BMI and POPCNT: SSE2 has pextrw, which begins as pext does)
      if (words[1] ~ /^(v[a-z]|k(mov|or|and|not|xor|shift|test|add|unpck))/ ||
          words[1] ~ /^(blsr|blsi|blsmsk|andn|bextr|lzcnt|popcnt|bzhi|pdep|pext|sarx|shlx|shrx|rorx|mulx)$/ ||
          (any_sse && parts[2] ~ /%(x|y|z)?mm[0-9]/)) count[fn]++
    }
    END { for (f in count) print count[f], f }' | sort -rn
}

# The names of the functions that are a scan path's own code, run only once the path is chosen.
readonly scan_path_functions='(Sse2Chunks|Avx2Chunks|Avx512Chunks)[,>]|^(sse2|avx2|avx512)ScanFunctions\(\)$'

# Checks that in `program` (unstripped, linked statically) only the scan paths' own code uses
# instructions of processor features, so that none runs before the check for its path. The C
# library linked in brings its own variants of memcpy and the like for each processor, which it
# chooses itself by what the processor has: those, the functions that libc.a defines, are left
# out.
check_feature_instructions_confined() {
  local program=$1 libc_functions ours outside
  libc_functions=$(nm --defined-only "$(g++ -print-file-name=libc.a)" 2>/dev/null |
    awk 'NF == 3 { print $3 }' | sort -u)
  ours=$(functions_with_feature_instructions "$program" |
    awk 'NR == FNR { libc[$0] = 1; next } { name = $0; sub(/^[0-9]+ /, "", name) } !(name in libc)' \
      <(echo "$libc_functions") -)
  outside=$(cut -d' ' -f2- <<<"$ours" | grep -Ev "$scan_path_functions" | grep . || true)
  [[ -z $outside ]] || fail "$program uses instructions of processor features outside the scan paths: $outside"
  echo "$program: instructions of processor features only in the scan paths' code:"
  cut -c1-110 <<<"$ours" | sed 's/^/  /'
}

# Checks the objects of a 32-bit build in `objects` (a folder and those in it): no code outside the scan paths'
# files uses an MMX or SSE register or any other instruction of a processor feature, and each
# path's file makes public only its one entry point and runs nothing at start-up.
check_32bit_objects_confined() {
  local objects=$1 file outside
  for file in $(find "$objects" -name '*.o*' ! -name '*.d' | sort); do
    # The files of the paths built with flags of their own; the reference path's is built as
    # the rest of the program.
    if [[ $(basename "$file") == block_scan_@(sse2|avx2|avx512).cpp.* ]]; then
      local public
      # (the PIC helpers that every 32-bit Linux object carries hold no such instruction)
      public=$(nm --defined-only --extern-only -C "$file" | awk '{ $1 = ""; $2 = ""; print substr($0, 3) }' |
        grep -v '^__x86\.get_pc_thunk\.[a-z]*$')
      [[ $public =~ ^_?(sse2|avx2|avx512)ScanFunctions\(\)$ ]] ||
        fail "$file makes public more than its entry point: $public"
      ! objdump -h "$file" | grep -Eq '\.(ctors|init_array)' || fail "$file runs code at start-up"
      continue
    fi
    outside=$(functions_with_feature_instructions --any-sse "$file")
    [[ -z $outside ]] || fail "$file uses instructions that a 32-bit processor may lack: $outside"
  done
  echo "$objects: outside the scan paths' files no MMX, SSE, AVX, BMI or POPCNT instruction;" \
    "each path's file makes public only its entry point and runs nothing at start-up"
}

# Makes, in folder `into`, lists that send numerals down every branch of a scan, with the
# generator of build/default: the example list, one-digit numerals packed 32 to 64 bytes, long
# numerals, bytes other than 0 and 1, and every whitespace byte between numerals.
make_scan_lists() {
  local into=$1 generate=build/default/generate_numerals
  cp examples/Dane_PR2/liczby.txt "$into/example.txt"
  $generate --count 100000 --min-digits 1 --max-digits 1 --seed 2 | tr '\n' ' ' >"$into/dense.txt"
  $generate --count 300 --min-digits 100 --max-digits 300000 --seed 3 >"$into/long.txt"
  $generate --count 20000 --max-digits 90 --seed 4 |
    LC_ALL=C sed -e '0~7s/1/x/' -e $'0~11s/0/\xff/' -e '0~13s/^/\x00/' >"$into/other-bytes.txt"
  $generate --count 20000 --max-digits 70 --seed 5 |
    LC_ALL=C awk 'BEGIN { split("32 9 10 11 12 13", codes, " ") }
                  { printf "%s%c", $0, codes[NR % 6 + 1] }' >"$into/whitespace.txt"
}

# Runs `program` (with the words before it, such as an emulator) on the list `list` into the
# folder `out` with KLASYFIKATOR_SCAN set to `path` (empty: the program's choice).
classify_into() {
  local path=$1 list=$2 out=$3
  shift 3
  rm -rf "$out" && mkdir -p "$out"
  KLASYFIKATOR_SCAN=$path "$@" --all -q -i "$list" -o "$out" 2>"$out.err"
}

# Checks that `program`, run by the emulator `qemu` (qemu-x86_64 or qemu-i386) as each processor
# model named (as MODEL=PATH,PATH: the scan paths it must offer; the model "this-machine" runs it
# without the emulator and takes what the machine has), gives the results of the native
# program's reference path (the scan byte by byte) on every list in the folder `lists`, by its own
# choice of path and with each path it offers, and refuses the others with a message.
check_on_processor_models() {
  local qemu=$1 program=$2 lists=$3
  shift 3
  local scratch entry model expected list path
  scratch=$(mktemp -d)
  for list in "$lists"/*.txt; do
    classify_into reference "$list" "$scratch/native-$(basename "$list")" build/default/klasyfikator ||
      fail "the native program failed on $list: $(cat "$scratch/native-$(basename "$list").err")"
  done
  for entry in "$@"; do
    model=${entry%%=*}
    expected=${entry#*=}
    local runner=("$qemu" -cpu "$model") ran=() refused=()
    [[ $model == this-machine ]] && runner=()
    for path in "" reference plain sse2 avx2 avx512; do
      if [[ -n $path ]] && ! classify_into "$path" "$lists/example.txt" "$scratch/out" "${runner[@]}" "$program"; then
        grep -q "KLASYFIKATOR_SCAN=$path: this processor can't scan that way" "$scratch/out.err" ||
          fail "$model: KLASYFIKATOR_SCAN=$path failed: $(cat "$scratch/out.err")"
        [[ $model == this-machine || ,$expected, != *,$path,* ]] ||
          fail "$model: KLASYFIKATOR_SCAN=$path was refused, though the model offers it"
        refused+=("$path")
        continue
      fi
      [[ -z $path || $model == this-machine || ,$expected, == *,$path,* ]] ||
        fail "$model: KLASYFIKATOR_SCAN=$path ran, though the model lacks what it needs"
      for list in "$lists"/*.txt; do
        classify_into "$path" "$list" "$scratch/out" "${runner[@]}" "$program" ||
          fail "$model, scan path '${path:-its own choice}', $list: exit status $?: $(cat "$scratch/out.err")"
        diff -r "$scratch/out" "$scratch/native-$(basename "$list")" >/dev/null ||
          fail "$model, scan path '${path:-its own choice}': other results than the native ones on $list"
      done
      ran+=("${path:-its own choice}")
    done
    echo "$program as $model: $(IFS=,; echo "${ran[*]}" | sed 's/,/, /g') ran on $(ls "$lists"/*.txt | wc -l) lists" \
      "with the reference path's native results; refused: $(IFS=,; echo "${refused[*]:-none}" | sed 's/,/, /g')"
  done
  rm -rf "$scratch"
}

# Checks that a run of the program `from` (words: an emulator and a program, or a program), killed
# at each rename of its putting in place, is finished or undone by the program `to`, and that
# every such kill left a record: what a record says is read alike on every processor, whatever
# its byte order, as when a USB stick goes from one machine to another.
check_records_move() {
  local from=$1 to=$2 scratch nth status set expected
  scratch=$(mktemp -d)
  printf '10 11 1000' >"$scratch/list.txt"
  mkdir "$scratch/new"
  build/default/klasyfikator -n 3 -i "$scratch/list.txt" -o "$scratch/new"
  expected=$(cat "$scratch"/new/{przez2,przez8,maxmin}.txt | od -c)
  for nth in 1 2 3 4 5 6; do
    rm -rf "$scratch/out" && mkdir "$scratch/out"
    for file in przez2.txt przez8.txt maxmin.txt; do printf old >"$scratch/out/$file"; done
    status=0
    # (the shell's report of the kill goes where the run's errors go)
    { strace -f -o /dev/null -e "inject=?rename,?renameat,renameat2:signal=KILL:when=$nth" \
      $from -n 3 -i "$scratch/list.txt" -o "$scratch/out"; } 2>/dev/null || status=$?
    [[ $status == 137 ]] || fail "$from, killed at rename #$nth, ended with exit status $status"
    ls -A "$scratch/out" | holds '\.record$' || fail "$from, killed at rename #$nth, left no record"
    status=0
    $to -i "$scratch/missing.txt" -o "$scratch/out" 2>"$scratch/next.err" || status=$?
    [[ $status == 1 ]] && holds ': note: ' "$scratch/next.err" ||
      fail "$to after $from killed at rename #$nth: $(cat "$scratch/next.err")"
    set=$(cat "$scratch"/out/{przez2,przez8,maxmin}.txt | od -c)
    [[ $set == "$(printf oldoldold | od -c)" || $set == "$expected" ]] ||
      fail "$to after $from killed at rename #$nth left a mixed set"
    [[ $(ls -A "$scratch/out" | grep -v '^\.klasyfikator\.lock$' | tr '\n' ' ') == \
      "maxmin.txt przez2.txt przez8.txt " ]] ||
      fail "$to after $from killed at rename #$nth left: $(ls -A "$scratch/out")"
  done
  echo "$to finished or undid $from's runs killed at each of its 6 renames"
  rm -rf "$scratch"
}

# Checks the .deb and the .tar.gz for another processor in the folder `folder`, given as
# ARCHITECTURE:QEMU:WHAT (Debian's name, the qemu-user program, what `file` says of its
# programs): lintian finds nothing, both hold the same static program for that processor, and it
# gives the native program's results on the example list, and finds its Polish catalogue.
check_foreign_packages() {
  local folder=$1 version target arch qemu what deb tgz unpacked
  version=$(build/default/klasyfikator --version | awk 'NR == 1 { print $2 }')
  for target in "${@:2}"; do
    IFS=: read -r arch qemu what <<<"$target"
    deb=$folder/klasyfikator_${version}_$arch.deb
    tgz=$folder/klasyfikator-$version-Linux-$arch.tar.gz
    [[ $(dpkg-deb --field "$deb" Architecture) == "$arch" ]] || fail "$deb is not for $arch"
    [[ -z $(dpkg-deb --field "$deb" Depends) ]] || fail "$deb, whose program is static, depends on packages"
    local findings
    findings=$(lintian --pedantic "$deb" 2>&1 | grep -v 'running with root privileges' || true)
    if grep -q '^[EW]:' <<<"$findings"; then fail "lintian finds errors or warnings in $deb: $findings"; fi
    unpacked=$(mktemp -d)
    dpkg-deb -x "$deb" "$unpacked/deb"
    tar xzf "$tgz" -C "$unpacked"
    local program=$unpacked/klasyfikator-$version-Linux-$arch/bin/klasyfikator
    cmp "$program" "$unpacked/deb/usr/bin/klasyfikator" || fail "the $arch .deb and .tar.gz hold other programs"
    file "$program" | holds "$what.*statically linked.*stripped" ||
      fail "the $arch program is not a stripped static program for $what: $(file "$program")"
    printf '#!/bin/sh\nexec %s %s "$@"\n' "$qemu" "$program" >"$unpacked/run" && chmod +x "$unpacked/run"
    same_results_as_native "$unpacked/run"
    LC_ALL=pl_PL.UTF-8 "$unpacked/run" --help | holds '^Użycie: klasyfikator' ||
      fail "the $arch .tar.gz's program does not find its Polish catalogue"
    rm -rf "$unpacked"
    echo "$arch: the .deb (lintian-clean) and the .tar.gz hold one static program for $what, with the native results"
  done
}
