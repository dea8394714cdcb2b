// Run-time faults: recorded by the operation that meets them, reported by the
// check after the statement that raised them. No display code here.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace fragtraj {

// Every statement of the run has a fixed number, shown in a fault report.
// Ranges: run driver 1-49, entry form 50-99, site conditions 100-149,
// panel 150-169, report 170-189, equations of motion 190-199,
// Runge-Kutta stepping 200-299, events 300-319, console 600-699.
using StatementNumber = unsigned;

// A fault a run met, as its record keeps it.
struct FaultRecord {
  unsigned code = 0;
  StatementNumber statement = 0;
  long step = 0;  // the step in progress; 0 before the first step

  bool operator==(const FaultRecord&) const = default;
};

struct MessageBoxRequest {
  std::string caption;
  std::string message;  // lines separated by '\n'
  bool yesNo = true;    // false: only OK
};

enum class BoxAnswer { yes, no, ok, notShown };

// Thrown on the program's thread to end the run; caught at the thread's top,
// so the run unwinds instead of exiting from deep inside.
struct RunEnded {
  int exitStatus = 0;
  bool reportLost = false;  // a critical fault with no memory left for its box
};

// A critical fault is a failure, so it does not end with the status of success.
inline constexpr int criticalFaultExitStatus = 1;

inline constexpr unsigned illegalFunctionCall = 5;
inline constexpr unsigned overflowFault = 6;
inline constexpr unsigned subscriptOutOfRange = 9;
inline constexpr unsigned divisionByZero = 11;
inline constexpr unsigned firstCopyOutOfMemory = 516;
inline constexpr unsigned secondCopyOutOfMemory = 517;
inline constexpr unsigned otherOutOfMemory = 507;

// Where the after-statement check reports: the console shows the boxes; a
// headless run answers them by a policy.
class FaultReporter {
 public:
  virtual ~FaultReporter() = default;
  virtual bool stopRequested() const = 0;
  virtual BoxAnswer showMessageBox(const MessageBoxRequest& box) = 0;
  // A fault met at STATEMENT; the answer decides whether the run goes on.
  // Shows the fault report's box unless overridden.
  virtual BoxAnswer reportFault(unsigned code, StatementNumber statement);
};

class FaultState {
 public:
  explicit FaultState(FaultReporter& reporter) : reporter_(reporter) {}
  FaultState(const FaultState&) = delete;
  FaultState& operator=(const FaultState&) = delete;

  unsigned pendingFault() const { return pendingFault_; }

  // The first fault of a statement is the one reported; later ones are dropped.
  void raiseFault(int code);
  // Shows an OK box for the fault and ends the program.
  [[noreturn]] void raiseCriticalFault(unsigned code);

  // After every statement: one flag test when nothing is pending.
  void afterStatement(StatementNumber statement) {
    if (checkNeeded_.load(std::memory_order_acquire)) [[unlikely]] reportPending(statement);
  }

  // Any thread: makes the next check look (a stop request sets it).
  void requestCheck() { checkNeeded_.store(true, std::memory_order_seq_cst); }

  // Any thread, a signal handler too (it only stores two lock-free words): a
  // critical fault that the next check raises on the program's thread, at a
  // point where ending the run is safe.
  void requestCriticalFault(unsigned code) {
    criticalRequest_.store(code, std::memory_order_seq_cst);
    requestCheck();
  }
  bool criticalFaultRequested() const {
    return criticalRequest_.load(std::memory_order_seq_cst) != 0;
  }

  static std::string_view faultText(unsigned code);
  static MessageBoxRequest faultReport(unsigned code, StatementNumber statement);
  static MessageBoxRequest criticalReport(unsigned code);

 private:
  void reportPending(StatementNumber statement);
  void raiseRequestedCriticalFault();

  FaultReporter& reporter_;
  unsigned pendingFault_ = 0;             // the fault waiting to be reported; 0 when none
  std::atomic<bool> checkNeeded_{false};  // tells the after-statement check to look
  std::atomic<unsigned> criticalRequest_{0};  // a critical fault asked for from outside
};

}  // namespace fragtraj
