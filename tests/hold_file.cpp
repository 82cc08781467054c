// Holds a file open and shares it with no one, as many editors and spreadsheets do, or with the
// share mode given (7: reading, writing and deleting, as viewers, indexers and virus scanners
// share), for the tests of files in use by another program (Windows).
// Usage: hold_file FILE [SHARE]. Creates FILE.held once it holds FILE, and lets go of FILE once
// FILE.held is gone.
#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  const std::string file = argv[1];
  const DWORD share = argc == 3 ? static_cast<DWORD>(std::atoi(argv[2])) : 0;
  const HANDLE held = ::CreateFileA(file.c_str(), GENERIC_READ, share, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  const std::string signal = file + ".held";
  const HANDLE made = ::CreateFileA(signal.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(made);
  while (::GetFileAttributesA(signal.c_str()) != INVALID_FILE_ATTRIBUTES) ::Sleep(20);
  ::CloseHandle(held);
  return 0;
}
