// The second start's requests to the running instance: its arguments travel whole, whatever bytes
// a file name holds, and a line that is not a well-formed request is refused without effect.
#include "platform/shell/instance_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(InstanceMessage, ArgumentsTravelWholeWhateverBytesTheyHold) {
  const std::vector<std::vector<std::string>> cases = {
      {"/home/user/图片"},
      {"/home/user/图片/旅行", "/home/user/水印 out"},
      {std::string("/tmp/a\nraise\n", 13), "/tmp/tab\there"},
      {std::string("/tmp/\xff\xfe latin-1 \xe9", 18), ""},
      {"/tmp/logo.png", "/src", "/target"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.front());
    const std::string line = shell::OpenRequestLine(arguments);
    ASSERT_FALSE(line.empty());
    // One line: the only newline ends it.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    std::vector<std::string> parsed;
    ASSERT_TRUE(shell::ParseOpenRequestLine(line, &parsed));
    EXPECT_EQ(parsed, arguments);
    // Read without its newline, as a reader that split the lines may hand it.
    parsed.clear();
    ASSERT_TRUE(shell::ParseOpenRequestLine(line.substr(0, line.size() - 1), &parsed));
    EXPECT_EQ(parsed, arguments);
  }
}

TEST(InstanceMessage, NothingToSendOrTooMuchGivesNoLine) {
  EXPECT_EQ(shell::OpenRequestLine({}), "");
  EXPECT_EQ(shell::OpenRequestLine(std::vector<std::string>(shell::kMaxOpenArguments + 1, "/a")), "");
  EXPECT_EQ(shell::OpenRequestLine({std::string(shell::kMaxRequestLine / 2, 'x')}), "");
  EXPECT_NE(shell::OpenRequestLine(std::vector<std::string>(shell::kMaxOpenArguments, "/a")), "");
}

TEST(InstanceMessage, MalformedLinesAreRefusedAndChangeNothing) {
  constexpr const char* kLines[] = {
      "", "raise\n", "open", "open\n", "opener 2f61\n", "open 2f6\n", "open 2g61\n", "open 2f61\t\n",
      "OPEN 2f61\n", "open 2f61\nopen 2f62\n", "xopen 2f61\n",
  };
  for (const char* line : kLines) {
    SCOPED_TRACE(line);
    std::vector<std::string> arguments = {"kept"};
    EXPECT_FALSE(shell::ParseOpenRequestLine(line, &arguments));
    EXPECT_EQ(arguments, std::vector<std::string>{"kept"});
  }
  // Past the limits: too many arguments, too long a line.
  std::string many = "open";
  for (std::size_t i = 0; i <= shell::kMaxOpenArguments; ++i) many += " 2f";
  std::vector<std::string> arguments;
  EXPECT_FALSE(shell::ParseOpenRequestLine(many, &arguments));
  EXPECT_FALSE(shell::ParseOpenRequestLine("open " + std::string(shell::kMaxRequestLine, 'a'), &arguments));
  EXPECT_TRUE(arguments.empty());
}

}  // namespace
