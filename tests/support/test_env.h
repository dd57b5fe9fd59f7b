#pragma once
#include <string>

// Where the tests find the sources (fixtures) and the built programs.
std::string SourceDir();
std::string BinDir();
