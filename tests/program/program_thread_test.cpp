// The program's thread: how a run ends becomes the exit status, and the
// arithmetic trap becomes critical fault 11.
#include "program/program_thread.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "program/signals.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::ScriptedHost;

// An integer division by zero, the hardware's own arithmetic trap (written
// in assembly, so no sanitizer stops it first).
int divideByZero() {
  int zero = 0, quotient = 1;
  asm volatile("cltd\n\tidivl %1" : "+a"(quotient) : "r"(zero) : "edx");
  return quotient;
}

// Traps on the program's thread when the run first draws: a real trap, or
// one sent to it as kill() would.
struct TrappingHost : ScriptedHost {
  bool real = true;
  bool trapped = false;
  void frameReady() override {
    if (trapped) return;
    trapped = true;
    if (real) {
      divideByZero();
    } else {
      std::raise(SIGFPE);
    }
  }
};

TEST(ProgramThread, ASentTrapShowsCriticalErrorElevenAndFails) {
  installArithmeticTrap();
  TrappingHost host;
  host.real = false;
  Console console(host);
  host.console = &console;
  int status = -1;
  std::thread([&] { status = runProgram(console); }).join();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "Critical Error");
  EXPECT_EQ(host.boxes[0].message, "Division by zero");
  EXPECT_FALSE(host.boxes[0].yesNo);
  EXPECT_EQ(status, criticalFaultExitStatus);
}

// A real trap cannot unwind the frames it interrupted: the process ends at
// once with the critical fault's status, the report on standard error.
TEST(ProgramThreadDeathTest, ARealTrapEndsTheProcessWithTheCriticalReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        installArithmeticTrap();
        TrappingHost host;
        Console console(host);
        host.console = &console;
        std::thread([&] { runProgram(console); }).join();
      },
      ::testing::ExitedWithCode(criticalFaultExitStatus),
      "^fragtraj: Critical Error: Division by zero\n$");
}

TEST(ProgramThread, ASentTrapWithNoRunGoingOnChangesNothing) {
  installArithmeticTrap();
  std::raise(SIGFPE);
  SUCCEED();
}

TEST(ProgramThread, StopAtTheFirstEntryEndsWithStatusZero) {
  ScriptedHost host;  // no keys: the input ends at the first prompt
  Console console(host);
  host.console = &console;
  int status = -1;
  std::thread([&] { status = runProgram(console); }).join();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(console.stopRequested());
  EXPECT_TRUE(host.boxes.empty());
}

TEST(ProgramThread, NoInAFaultBoxEndsWithStatusZero) {
  ScriptedHost host;
  Console console(host);
  host.console = &console;
  host.type("0\r0\r45\r800\r15\r21\r760\r.5\r1\r-.01\r7800\r");
  host.answers = {BoxAnswer::no};
  int status = -1;
  std::thread([&] { status = runProgram(console); }).join();
  EXPECT_EQ(status, 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].message, "Line: 124 (in main module)\nIllegal function call\nContinue?");
}

}  // namespace
}  // namespace fragtraj
