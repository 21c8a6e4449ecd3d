// services::writeAll, the one writer of a whole buffer, on real descriptors:
// pipes (drained, full, with the reader gone), a full device, a closed
// number, and a write held up when a terminating signal comes.
#include "services/write_all.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "services/signals.hpp"
#include "services/unique_fd.hpp"

namespace {

using daywell::services::Delivery;
using daywell::services::UniqueFd;
using daywell::services::writeAll;

struct Pipe {
    UniqueFd readEnd;
    UniqueFd writeEnd;
};

Pipe makePipe(int flags = 0) {
    int fds[2] = {-1, -1};
    EXPECT_EQ(pipe2(fds, O_CLOEXEC | flags), 0);
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Everything `fd` gives until its end.
std::string readToEnd(int fd) {
    std::string all;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        all.append(buffer, static_cast<std::size_t>(got));
    }
    return all;
}

// A text several times a pipe's room (64 KiB), so that the writer must wait
// for the reader and goes on after partial writes.
std::string largeText() {
    std::string text;
    for (int line = 0; text.size() < 300 * 1024; ++line) {
        text += "line " + std::to_string(line) + " of the text\n";
    }
    return text;
}

TEST(WriteAllTest, EveryByteArrivesInOrder) {
    struct Case {
        const char* name;
        int pipeFlags;
    };
    const Case cases[] = {
        {"a blocking pipe", 0},
        {"a pipe that does not block, full at once", O_NONBLOCK},
    };
    const std::string text = largeText();
    for (const Case& c : cases) {
        Pipe pipe = makePipe(c.pipeFlags);
        // The reader waits for what comes, whichever way the writer's end is.
        fcntl(pipe.readEnd.get(), F_SETFL, 0);
        std::string received;
        std::thread reader([&] {
            // Some room is taken before the reader starts.
            usleep(50 * 1000);
            received = readToEnd(pipe.readEnd.get());
        });
        const auto written = writeAll(pipe.writeEnd.get(), text);
        pipe.writeEnd.reset();
        reader.join();
        ASSERT_TRUE(written) << c.name << ": " << written.error();
        EXPECT_EQ(*written, Delivery::whole) << c.name;
        EXPECT_EQ(received, text) << c.name;
    }
}

TEST(WriteAllTest, AnEmptyTextIsWrittenWholeEvenWhereNothingCouldBe) {
    const auto written = writeAll(-1, "");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, Delivery::whole);
}

TEST(WriteAllTest, AReaderGoneIsNoErrorButSaidSo) {
    // As under a parent that ignores SIGPIPE: the write itself says EPIPE.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    Pipe pipe = makePipe();
    pipe.readEnd.reset();
    const auto written = writeAll(pipe.writeEnd.get(), "nobody reads this\n");
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, Delivery::readerGone);
}

TEST(WriteAllTest, OtherErrorsFailWithTheSystemsWords) {
    struct Case {
        const char* name;
        UniqueFd fd;
        const char* words;
    };
    Case cases[] = {
        {"a full device", UniqueFd(open("/dev/full", O_WRONLY | O_CLOEXEC)),
         "No space left on device"},
        {"a descriptor open for reading only", UniqueFd(open("/dev/null", O_RDONLY | O_CLOEXEC)),
         "Bad file descriptor"},
        {"no descriptor at all", UniqueFd(), "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        const auto written = writeAll(c.fd.get(), "some text\n");
        ASSERT_FALSE(written) << c.name;
        EXPECT_EQ(written.error(), c.words) << c.name;
    }
}

// In a child, with the program's handlers: a write held up by a full pipe that
// nobody reads, and SIGALRM a moment later. 0 when the write returned, cut
// short by the signal; else what went wrong.
int heldUpWrite() {
    if (!daywell::services::installTerminationHandlers()) {
        return 2;
    }
    Pipe pipe = makePipe();
    alarm(1);
    const auto written = writeAll(pipe.writeEnd.get(), largeText());
    if (!written) {
        return 3;
    }
    return *written == Delivery::signalled && daywell::services::terminationSignal() == SIGALRM ? 0
                                                                                                : 4;
}

TEST(WriteAllTest, ATerminatingSignalEndsAWriteThatWaits) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(heldUpWrite());
    }
    // A write that is taken up again after the signal waits for ever: the
    // child is given ten seconds.
    int status = 0;
    pid_t ended = 0;
    for (int tenth = 0; tenth < 100 && ended == 0; ++tenth) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) {
            usleep(100 * 1000);
        }
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the write went on waiting after the signal";
    }
    ASSERT_EQ(ended, child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The owner's own close says why it failed, and owns nothing after.
TEST(UniqueFdTest, ACloseThatFailsSaysWhy) {
    Pipe pipe = makePipe();
    const int number = pipe.readEnd.get();
    ASSERT_EQ(close(number), 0);  // taken from under the owner
    const auto closed = pipe.readEnd.close();
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error(), std::strerror(EBADF));
    EXPECT_FALSE(pipe.readEnd);

    EXPECT_TRUE(pipe.writeEnd.close());
    EXPECT_FALSE(pipe.writeEnd);
}

}  // namespace
