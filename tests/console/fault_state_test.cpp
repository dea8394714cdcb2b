// Fault reporting: the report's texts, first fault wins, stop wins, Yes and No.
#include "base/fault_state.h"

#include <gtest/gtest.h>

#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::TestConsole;

TEST(FaultReport, NamesTheStatementTheFaultAndAsksToContinue) {
  const MessageBoxRequest box = FaultState::faultReport(5, 143);
  EXPECT_EQ(box.caption, "Unhandled Error #5");
  EXPECT_EQ(box.message, "Line: 143 (in main module)\nIllegal function call\nContinue?");
  EXPECT_TRUE(box.yesNo);
}

TEST(FaultReport, TextsOfEveryCode) {
  struct Case { unsigned code; const char* text; };
  for (const Case c : {Case{5, "Illegal function call"}, Case{6, "Overflow"},
                       Case{9, "Subscript out of range"}, Case{11, "Division by zero"},
                       Case{516, "Out of memory"}, Case{517, "Out of memory"},
                       Case{7, "Unprintable error"}, Case{123456, "Unprintable error"}}) {
    // Codes 7 and 123456 stand for those without a text of their own. They share one message, so
    // the number in the caption is what tells them apart.
    EXPECT_EQ(FaultState::faultText(c.code), c.text) << c.code;
  }
  EXPECT_EQ(FaultState::faultReport(77, 1).caption, "Unhandled Error #77");
}

TEST(CriticalReport, CaptionsAndTexts) {
  struct Case { unsigned code; const char* caption; const char* text; };
  // For 516 and 517 the caption shows the code less 500, which gives #16 and #17. Code 11 gets a
  // caption without a number.
  for (const Case c : {Case{11, "Critical Error", "Division by zero"},
                       Case{516, "Critical Error #16", "Out of memory"},
                       Case{517, "Critical Error #17", "Out of memory"}}) {
    const MessageBoxRequest box = FaultState::criticalReport(c.code);
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.message, c.text);
    EXPECT_FALSE(box.yesNo);
  }
}

TEST(RaiseFault, FirstFaultWins) {
  TestConsole t;
  // Raising only records the fault; the box comes from afterStatement, which also supplies the
  // line number. The later code 5 is dropped, not queued, so one box appears and it names
  // Overflow.
  t.console.faults().raiseFault(6);
  t.console.faults().raiseFault(5);
  EXPECT_EQ(t.console.faults().pendingFault(), 6u);
  t.console.faults().afterStatement(42);
  ASSERT_EQ(t.host.boxes.size(), 1u);
  EXPECT_EQ(t.host.boxes[0].caption, "Unhandled Error #6");
  EXPECT_EQ(t.host.boxes[0].message, "Line: 42 (in main module)\nOverflow\nContinue?");
}

TEST(RaiseFault, CodeZeroOrLessBecomesFive) {
  TestConsole t;
  // A pending code of 0 means that no fault is pending, so a fault raised with 0 would be lost if
  // it were stored as it is.
  t.console.faults().raiseFault(0);
  EXPECT_EQ(t.console.faults().pendingFault(), 5u);
}

TEST(AfterStatement, YesGoesOnWithTheFaultCleared) {
  TestConsole t;
  t.console.faults().raiseFault(5);
  t.host.answers = {BoxAnswer::yes};
  t.console.faults().afterStatement(124);
  EXPECT_EQ(t.console.faults().pendingFault(), 0u);
  t.console.faults().afterStatement(125);  // nothing pending: no second box
  EXPECT_EQ(t.host.boxes.size(), 1u);
}

TEST(AfterStatement, NoEndsTheRunWithStatusZero) {
  TestConsole t;
  t.console.faults().raiseFault(5);
  t.host.answers = {BoxAnswer::no};
  // The run ends by an exception that carries the exit status. FAIL is reached only if
  // afterStatement returns, and the status 0 shows that answering No does not count as a failure.
  try {
    t.console.faults().afterStatement(194);
    FAIL() << "the run went on";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.exitStatus, 0);
  }
}

TEST(AfterStatement, BoxThatCannotBeShownGoesOnAsWithYes) {
  TestConsole t;
  t.console.faults().raiseFault(5);
  t.host.answers = {BoxAnswer::notShown};
  t.console.faults().afterStatement(197);
  EXPECT_EQ(t.console.faults().pendingFault(), 0u);
}

TEST(AfterStatement, StopWinsOverAPendingFault) {
  TestConsole t;
  t.console.faults().raiseFault(5);
  t.console.requestStop();
  EXPECT_THROW(t.console.faults().afterStatement(143), RunEnded);
  // The stop has to be looked at before the pending fault, otherwise a box would open in a run
  // that is already ending.
  EXPECT_TRUE(t.host.boxes.empty());
}

TEST(AfterStatement, StopRequestedDuringTheBoxEndsTheRun) {
  struct StoppingHost : testing::ScriptedHost {
    BoxAnswer showMessageBox(const MessageBoxRequest& box, Console& console) override {
      // The stop arrives while the box is open, after any check made before showing it.
      // afterStatement therefore has to look again once the box returns, whatever the answer was.
      console.requestStop();
      return ScriptedHost::showMessageBox(box, console);
    }
  };
  // Declared before the console that is given it, so it is destroyed after the console.
  StoppingHost host;
  Console console(host);
  console.faults().raiseFault(5);
  EXPECT_THROW(console.faults().afterStatement(1), RunEnded);
}

TEST(RequestCriticalFault, IsRaisedByTheNextCheck) {
  TestConsole t;
  // Requesting returns normally and shows nothing; the box and the exception come from the next
  // afterStatement. raiseCriticalFault, tested last, does both at once.
  t.console.faults().requestCriticalFault(11);
  try {
    t.console.faults().afterStatement(20);
    FAIL() << "the run went on";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.exitStatus, criticalFaultExitStatus);
  }
  ASSERT_EQ(t.host.boxes.size(), 1u);
  EXPECT_EQ(t.host.boxes[0].caption, "Critical Error");
  EXPECT_EQ(t.host.boxes[0].message, "Division by zero");
}

TEST(RequestCriticalFault, EndsTheEndOfRunWait) {
  TestConsole t;
  // The end of the scripted keys would otherwise request a stop, which could end the wait by
  // itself. With that turned off, the requested fault has to end it.
  t.host.inputEndsWithScript = false;
  t.console.faults().requestCriticalFault(11);
  try {
    t.console.endOfRunWait();
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.exitStatus, criticalFaultExitStatus);
  }
  EXPECT_EQ(t.host.boxes.size(), 1u);
}

TEST(RaiseCriticalFault, ShowsAnOkBoxAndEndsAsAFailure) {
  TestConsole t;
  try {
    t.console.faults().raiseCriticalFault(516);
  } catch (const RunEnded& end) {
    EXPECT_NE(end.exitStatus, 0);
  }
  ASSERT_EQ(t.host.boxes.size(), 1u);
  EXPECT_EQ(t.host.boxes[0].caption, "Critical Error #16");
  EXPECT_FALSE(t.host.boxes[0].yesNo);
}

}  // namespace
}  // namespace fragtraj
