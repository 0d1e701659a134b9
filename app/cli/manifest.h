// --manifest FILE: a line for each picture as the run goes, for a script to read, each written whole with one
// write so that a run killed at any moment leaves whole lines of what it did.
#pragma once

#include <QSize>

#include <optional>
#include <string>

namespace cli {

class Manifest {
public:
    // "-" is standard output. nullopt opens nothing.
    explicit Manifest(const std::optional<std::string>& file);
    ~Manifest();
    Manifest(const Manifest&) = delete;
    Manifest& operator=(const Manifest&) = delete;

    // Why the file cannot be made; empty when it is open (or none was asked for).
    const std::string& openError() const { return openError_; }
    // picture TAB thumbnail TAB status TAB width TAB height TAB reason; the sizes empty for a failure, the reason
    // empty but for a failure.
    void Line(const std::string& picture, const std::string& thumbnail, const char* status, QSize size,
              const std::string& reason);
    // The first failed write, as a reason; empty when every line was written.
    const std::string& writeError() const { return writeError_; }

    // A field with its backslashes, tabs, line feeds and carriage returns written as \\, \t, \n and \r; any other
    // byte, UTF-8 or not, as it is.
    static std::string Escaped(const std::string& field);

private:
    int fd_ = -1;
    bool own_ = false;
    bool broken_ = false; // a write failed: no more lines
    std::string openError_, writeError_;
};

} // namespace cli
