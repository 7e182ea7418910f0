#pragma once
// The whole program: start-up, the main menu and the exit, on the installed
// machine. Returns the program's exit status.
namespace botnim {

int run_botling_nim();

}  // namespace botnim
