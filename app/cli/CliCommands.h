#pragma once
// Each sub-command of quovane-cli; argv starts after the sub-command's own words.
// Every one returns the process exit code.
int RunCheck(int argc, char** argv);       // check ROOT
int RunDrives(int argc, char** argv);      // drives
int RunIsoList(int argc, char** argv);     // iso list IMAGE
int RunIsoExtract(int argc, char** argv);  // iso extract IMAGE IMAGEPATH DEST [--overwrite]
int RunIsoRebuild(int argc, char** argv);  // iso rebuild IMAGE [--remove P]... [--add P=F]...
int RunWrite(int argc, char** argv);       // write IMAGE ROOT [--yes]

// Exit code for a command line that does not fit the sub-command.
inline constexpr int kExitUsage = 2;
