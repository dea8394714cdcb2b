// Fault recording, the fault report's texts, and the after-statement check.
#include "base/fault_state.h"

#include <cstdio>
#include <new>

namespace fragtraj {

namespace {

// A box's texts take memory: with none left the run ends at once, its report lost.
template <typename Make>
MessageBoxRequest boxOrEnd(Make make) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    throw RunEnded{criticalFaultExitStatus, true};
  }
}

}  // namespace

BoxAnswer FaultReporter::reportFault(unsigned code, StatementNumber statement) {
  return showMessageBox(boxOrEnd([&] { return FaultState::faultReport(code, statement); }));
}

void FaultState::raiseFault(int code) {
  if (pendingFault_ != 0) return;
  pendingFault_ = code <= 0 ? illegalFunctionCall : static_cast<unsigned>(code);
  requestCheck();
}

std::string_view FaultState::faultText(unsigned code) {
  switch (code) {
    case illegalFunctionCall: return "Illegal function call";
    case overflowFault: return "Overflow";
    case subscriptOutOfRange: return "Subscript out of range";
    case divisionByZero: return "Division by zero";
    case otherOutOfMemory:
    case firstCopyOutOfMemory:
    case secondCopyOutOfMemory: return "Out of memory";
    default: return "Unprintable error";
  }
}

MessageBoxRequest FaultState::faultReport(unsigned code, StatementNumber statement) {
  char caption[48];
  std::snprintf(caption, sizeof caption, "%s%u", "Unhandled Error #", code);
  const std::string text(faultText(code));
  char message[160];
  std::snprintf(message, sizeof message, "Line: %u (in %s)\n%s%s", statement, "main module",
                text.c_str(), "\nContinue?");
  return MessageBoxRequest{caption, message, true};
}

MessageBoxRequest FaultState::criticalReport(unsigned code) {
  // Codes above 500 number the out-of-memory places: 516 is "#16".
  std::string caption = "Critical Error";
  if (code > 500) caption += " #" + std::to_string(code - 500);
  return MessageBoxRequest{caption, std::string(faultText(code)), false};
}

void FaultState::raiseCriticalFault(unsigned code) {
  reporter_.showMessageBox(boxOrEnd([code] { return criticalReport(code); }));
  throw RunEnded{criticalFaultExitStatus};
}

void FaultState::raiseRequestedCriticalFault() {
  if (const unsigned code = criticalRequest_.exchange(0)) raiseCriticalFault(code);
}

void FaultState::reportPending(StatementNumber statement) {
  checkNeeded_.store(false, std::memory_order_seq_cst);
  // A stop request wins over a pending fault, which is then never shown.
  if (reporter_.stopRequested()) throw RunEnded{0};
  raiseRequestedCriticalFault();
  if (pendingFault_ == 0) return;
  const BoxAnswer answer = reporter_.reportFault(pendingFault_, statement);
  if (reporter_.stopRequested()) throw RunEnded{0};
  raiseRequestedCriticalFault();  // asked for while the box waited: it takes the box's place
  if (answer == BoxAnswer::no) throw RunEnded{0};
  // Yes, or no box could be shown: go on with the next statement.
  pendingFault_ = 0;
}

}  // namespace fragtraj
