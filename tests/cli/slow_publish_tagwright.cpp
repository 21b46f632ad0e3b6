// The command line as the program runs it, with a set of files that takes its names slowly,
// so that a test can stop it while it does. Says "publishing" on standard error when it starts.
#include "CommandLine.h"
#include "StagingFolder.h"

#include <QGuiApplication>

#include <chrono>
#include <thread>

#include <unistd.h>

int main(int argc, char** argv)
{
    report::setPublishStepForTesting([](int index) {
        if (index == 0) {
            static const char said[] = "publishing\n";
            [[maybe_unused]] const auto n = ::write(STDERR_FILENO, said, sizeof said - 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    });
    cli::prepareHeadless();
    QGuiApplication app(argc, argv);
    return cli::runProcess();
}
