// The box slot: the program's thread asks and waits, the display side shows
// and answers, a stop withdraws the box.
#include "console/box_slot.h"

#include <gtest/gtest.h>

#include <thread>

#include "console/console.h"

namespace fragtraj {
namespace {

using namespace std::chrono_literals;

const MessageBoxRequest faultBox{"Unhandled Error #5", "Line: 124", true};

TEST(BoxSlot, TheDisplaysAnswerReachesTheWaitingThread) {
  BoxSlot slot;
  slot.post(faultBox);
  std::thread display([&] {
    // The answer must carry the serial of the box that was seen, so the display side keeps the
    // open box until it answers.
    std::optional<BoxSlot::OpenBox> open;
    while (!(open = slot.open())) std::this_thread::yield();
    EXPECT_EQ(open->request.caption, "Unhandled Error #5");
    EXPECT_TRUE(slot.answer(open->serial, BoxAnswer::no));
  });
  std::optional<BoxAnswer> answer;
  // Each wait gives up after 10 ms with no value, so the asking thread loops until the answer
  // arrives.
  while (!(answer = slot.waitForAnswer(10ms))) {
  }
  display.join();
  EXPECT_EQ(*answer, BoxAnswer::no);
  EXPECT_FALSE(slot.open()) << "an answered box is closed";
}

TEST(BoxSlot, OnlyTheOpenBoxCanBeAnswered) {
  BoxSlot slot;
  // Passing the slot's current serial is not enough: with no box open there is nothing to answer.
  EXPECT_FALSE(slot.answer(slot.serial(), BoxAnswer::yes)) << "no box is open";
  slot.post(faultBox);
  // Kept so that the withdrawn box's serial can be tried again after the withdrawal, and once more
  // while the next box is open.
  const unsigned first = slot.open()->serial;
  slot.withdraw();
  EXPECT_FALSE(slot.open());
  EXPECT_NE(slot.serial(), first) << "the display sees the withdrawal";
  EXPECT_FALSE(slot.answer(first, BoxAnswer::yes)) << "a withdrawn box takes no answer";
  slot.post(MessageBoxRequest{"Critical Error", "Division by zero", false});
  EXPECT_FALSE(slot.answer(first, BoxAnswer::yes)) << "nor does its successor take the old one's";
  EXPECT_TRUE(slot.answer(slot.open()->serial, BoxAnswer::ok));
  // The answer was given before this call, so a wait of zero length already finds it. Taking it
  // empties the slot, and the next wait returns nothing.
  EXPECT_EQ(slot.waitForAnswer(0ms), BoxAnswer::ok);
  EXPECT_EQ(slot.waitForAnswer(0ms), std::nullopt) << "an answer is taken once";
}

// A display that shows the box and never answers it.
struct SilentDisplay : ConsoleHost {
  int changes = 0;
  void boxChanged(Console&) override { ++changes; }
  // Returns at once, so a wait that sleeps through the host costs the test no real time.
  void sleepFor(std::chrono::milliseconds) override {}
};

TEST(BoxSlot, AStopWithdrawsTheBoxAndEndsTheWait) {
  SilentDisplay display;
  Console console(display);
  // Stops only once the box is open, so the request reaches a wait already under way.
  // showMessageBox blocks this thread until then, which is why the stop needs a second one.
  std::thread stopper([&] {
    while (!console.boxes().open()) std::this_thread::yield();
    console.requestStop();
  });
  EXPECT_EQ(console.showMessageBox(faultBox), BoxAnswer::notShown);
  stopper.join();
  EXPECT_FALSE(console.boxes().open());
  EXPECT_EQ(display.changes, 2) << "told of the box and of its withdrawal";
}

}  // namespace
}  // namespace fragtraj
