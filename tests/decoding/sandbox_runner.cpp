// Reads one picture through the pool with the worker program given, the way the programs do, and prints the
// worker's messages and then the outcome's reason on standard output. It leaves a descriptor open that it does not mark close-on-exec, as a
// careless library of the program might, so that a test sees whether the worker inherits it.
//   Usage: sandbox_runner WORKER PICTURE
#include "pool.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sandbox_runner WORKER PICTURE\n");
        return 2;
    }
    const int careless = open("/dev/null", O_RDONLY);
    decoding::Pool::Options options;
    options.program = QString::fromLocal8Bit(argv[1]);
    options.workers = 1;
    options.messages = [](const QString& line) { std::printf("%s\n", qPrintable(line)); };
    decoding::Pool pool(options);
    decoding::Request request;
    request.hostPath = QString::fromLocal8Bit(argv[2]);
    const decoding::Outcome outcome = pool.Run(request);
    std::printf("%s\n", qPrintable(outcome.reason));
    std::fflush(stdout);
    close(careless);
    return 0;
}
