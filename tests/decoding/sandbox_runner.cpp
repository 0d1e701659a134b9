// Reads one picture through the pool with the worker program given, the way the programs do, and prints the
// worker's messages and then the outcome's reason on standard output. It leaves a descriptor open that it does not mark close-on-exec, as a
// careless library of the program might, so that a test sees whether the worker inherits it.
//   Usage: sandbox_runner WORKER PICTURE [OUTPUT]   (OUTPUT: a file for what it prints, for a run whose standard
//   streams are closed)
#include "pool.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: sandbox_runner WORKER PICTURE [OUTPUT]\n");
        return 2;
    }
    FILE* out = argc == 4 ? std::fopen(argv[3], "we") : stdout;
    if (!out)
        return 2;
    const int careless = open("/dev/null", O_RDONLY);
    decoding::Pool::Options options;
    options.program = QString::fromLocal8Bit(argv[1]);
    options.workers = 1;
    options.messages = [out](const QString& line) { std::fprintf(out, "%s\n", qPrintable(line)); };
    decoding::Pool pool(options);
    decoding::Request request;
    request.hostPath = QString::fromLocal8Bit(argv[2]);
    const auto job = pool.Submit(request);
    // As the command line does while it waits: a line on standard error, wherever that goes.
    std::fputs("waiting\n", stderr);
    std::fflush(stderr);
    const decoding::Outcome outcome = pool.Wait(job);
    std::fprintf(out, "%s%s\n", outcome.ok() ? "read " : "", qPrintable(outcome.reason));
    std::fflush(out);
    close(careless);
    return 0;
}
