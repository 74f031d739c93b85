#pragma once
// The application file: named from the handle's letters and the age, one label and answer
// per line with ANSI colour sequences and CR LF line ends; then the end screen with the
// file name in it.

namespace vokapp {

// FileName := up to eight capital letters of the handle, ".", the age; or "Applicat.ion"
// when the handle has no letter.
void BuildFileName();
// Creates (or empties) FileName and writes every answer; a failure stops the program with
// the run-time error number.
void WriteApplicationFile();
// End screen with the file name, faded in; cursor at column 1 of row 16, light grey on black.
void ShowEndScreen();

// The whole phase, in that order.
void WriteApplication();

} // namespace vokapp
