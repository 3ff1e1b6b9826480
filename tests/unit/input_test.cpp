// The input queue of protocol mode: partial lines wait for their end,
// lines keep their order, long lines are cut, a full queue leaves the rest
// unread, and the end of input and read errors end reading as read_line
// does. The bytes come from a scripted reader.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "shell/input.h"
#include "test_support.h"

namespace {

// What has arrived and not yet been read, whether input ends after it,
// and read errors to give before anything else.
std::string arrived;
bool ends;
int errors_to_give;

int scripted_reader(char* buffer, int size, bool wait) {
    if (errors_to_give > 0) {
        errors_to_give--;
        errno = EIO;
        return -1;
    }
    if (arrived.empty()) {
        if (ends) return 0;
        if (!wait) return INPUT_NOT_READY;
        ADD_FAILURE() << "a blocking read with nothing to read would wait for ever";
        return 0;
    }
    const int given = std::min(size, int(arrived.size()));
    arrived.copy(buffer, size_t(given));
    arrived.erase(0, size_t(given));
    return given;
}

class InputQueue : public testing::Test {
protected:
    void SetUp() override {
        reset_engine();
        arrived.clear();
        ends = false;
        errors_to_give = 0;
        input_reader = scripted_reader;
    }
    void TearDown() override { reset_engine(); }

    static std::vector<std::string> queued() {
        std::vector<std::string> lines;
        for (int i = 0; i < input_queued(); i++) lines.push_back(input_queued_line(i));
        return lines;
    }
    // The next line the command loop gets, "<end>" at the end of input.
    static std::string next_line() {
        char buffer[LINE_BUFFER_SIZE];
        const int length = input_next_line(buffer, LINE_BUFFER_SIZE);
        if (length == READ_END) return "<end>";
        if (length == READ_FAILED) return "<failed>";
        EXPECT_EQ(length, int(std::string(buffer).size()));
        return buffer;
    }
};

using Lines = std::vector<std::string>;

TEST_F(InputQueue, APartialLineWaitsForItsEnd) {
    arrived = "ne";
    EXPECT_TRUE(input_poll());
    EXPECT_EQ(queued(), Lines{});
    arrived = "w\nfor";
    input_poll();
    EXPECT_EQ(queued(), Lines{"new"});
    arrived = "ce\r\n\n";
    input_poll();
    EXPECT_EQ(queued(), (Lines{"new", "force\r", ""}));
}

TEST_F(InputQueue, LinesComeOutInTheOrderTheyArrived) {
    // Some lines arrive during a search, the rest while the loop waits.
    arrived = "time 100\notim 90\ne2";
    input_poll();
    arrived = "e4\nping 1\n";
    input_poll();
    input_drop(1);  // a line the listener has acted on
    EXPECT_EQ(next_line(), "time 100");
    EXPECT_EQ(next_line(), "e2e4");
    arrived = "result 1-0\n";
    EXPECT_EQ(next_line(), "ping 1");
    EXPECT_EQ(next_line(), "result 1-0");
    ends = true;
    EXPECT_EQ(next_line(), "<end>");
}

TEST_F(InputQueue, LongLinesAreCutAndTheNextLineIsWhole) {
    struct Case {
        size_t length;  // characters of the long line
        const char* what;
    };
    const Case cases[] = {
        {INPUT_LINE_SIZE - 1, "fits the queue exactly"},
        {INPUT_LINE_SIZE + 10, "longer than a queued line"},
        {INPUT_BYTES_SIZE + 5000, "longer than the whole byte buffer"},
        {3 * INPUT_BYTES_SIZE, "three byte buffers long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input_reset();
        const std::string line = "setboard " + std::string(c.length - 9, 'x');
        arrived = line + "\nping 2\n";
        while (input_queued() < 2 && !arrived.empty()) input_poll();
        ASSERT_EQ(input_queued(), 2);
        EXPECT_EQ(std::string(input_queued_line(0)), line.substr(0, INPUT_LINE_SIZE - 1));
        // The loop keeps what its own buffer holds.
        EXPECT_EQ(next_line(), line.substr(0, LINE_LIMIT));
        EXPECT_TRUE(input_line_cut);
        EXPECT_EQ(next_line(), "ping 2");
        EXPECT_FALSE(input_line_cut);
    }
}

TEST_F(InputQueue, AFullQueueLeavesTheRestUnreadAndLosesNothing) {
    constexpr int LINES = INPUT_QUEUE_LINES + 9;
    for (int i = 0; i < LINES; i++) arrived += "ping " + std::to_string(i) + "\n";
    EXPECT_TRUE(input_poll());
    EXPECT_EQ(input_queued(), INPUT_QUEUE_LINES);
    EXPECT_EQ(std::string(input_queued_line(INPUT_QUEUE_LINES - 1)), "ping " + std::to_string(INPUT_QUEUE_LINES - 1));
    ends = true;
    for (int i = 0; i < LINES; i++) EXPECT_EQ(next_line(), "ping " + std::to_string(i));
    EXPECT_EQ(next_line(), "<end>");
}

TEST_F(InputQueue, TheEndOfInputKeepsALastLineWithoutNewline) {
    arrived = "ping 3\nquit";
    ends = true;
    // input_poll says so once every byte has gone into the queue.
    EXPECT_FALSE(input_poll());
    EXPECT_EQ(queued(), (Lines{"ping 3", "quit"}));
    EXPECT_EQ(next_line(), "ping 3");
    EXPECT_EQ(next_line(), "quit");
    EXPECT_EQ(next_line(), "<end>");
    EXPECT_EQ(next_line(), "<end>");
}

TEST_F(InputQueue, ReadErrorsAreReportedAndReadingGoesOn) {
    errors_to_give = 2;
    arrived = "new\n";
    std::string line;
    const std::string out = output_of([&] { line = next_line(); });
    EXPECT_EQ(line, "new");
    EXPECT_EQ(out, "error: Input/output error\nerror: Input/output error\n");
    // A poll leaves an error to the blocking read and keeps what it has.
    errors_to_give = 1;
    arrived = "go\n";
    EXPECT_TRUE(input_poll());
    EXPECT_EQ(input_queued(), 0);
    input_poll();
    EXPECT_EQ(queued(), Lines{"go"});
    errors_to_give = READ_RETRY_LIMIT;
    input_drop(0);
    output_of([&] { line = next_line(); });
    EXPECT_EQ(line, "<failed>");
}

}  // namespace
