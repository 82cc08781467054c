// Holds a file open and shares it with no one, as many editors and spreadsheets do, for the
// tests of files in use by another program (Windows).
// Usage: hold_file FILE. Creates FILE.held once it holds FILE, and lets go of FILE once
// FILE.held is gone.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string file = argv[1];
  const HANDLE held = ::CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
