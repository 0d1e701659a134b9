// The library of the pictures built into the program holds nothing but them (see CMakeLists.txt); CMake wants one
// source for it.
