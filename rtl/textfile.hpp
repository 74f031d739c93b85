#pragma once
// Text files of the Pascal run time, output only: Assign, Rewrite, Write, Writeln, Close.
// Every operation is checked at once (the {$I+} behaviour): a failure stops the program
// through RunError with the run time's error number:
//     2 file not found        3 path not found       4 too many open files
//     5 access denied       101 disk write error    103 file not open
// Writes go straight to the file, so whatever was written before a failure stays in it.
#include <string>
#include <string_view>

#include "rtl/shortstring.hpp"

namespace rtl {

class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    void Assign(std::string_view name);
    // Creates the file, or cuts an existing one to length 0.
    void Rewrite();
    void Write(std::string_view s);
    void Write(const ShortString& s) { Write(s.view()); }
    void Write(char c) { Write(std::string_view(&c, 1)); }
    // Ends the line with carriage return and line feed.
    void Writeln();
    void Writeln(std::string_view s) { Write(s); Writeln(); }
    void Close();

    bool is_open() const { return fd_ >= 0; }

private:
    [[noreturn]] void fail(int error_number, std::string detail);

    std::string name_;
    int fd_ = -1;
};

// The directory in which files are opened by name: a directory descriptor that the caller
// keeps open, or AT_FDCWD (the default) for the current directory.
void set_file_directory(int dir_fd);

// Run-time error number for an errno value of a failed open (create) or write.
int error_for_open(int err);
int error_for_write(int err);

// The file operation that stopped the program, kept for a note on the host once the run is
// over (the program itself shows nothing).
struct FileFailure {
    std::string file;
    int error_number = 0;
    std::string detail;  // what the host said, e.g. "the file is read-only"
};
// The failure of this run, if a file operation failed (cleared when a program starts).
const FileFailure* last_file_failure();
void clear_file_failure();
// "NIGHTOWL.19 could not be written: access denied (run-time error 5): the file is read-only"
std::string describe(const FileFailure& f);

} // namespace rtl
