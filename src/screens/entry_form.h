// The data entry form: fourteen prompts, each read into its RunData field.
#pragma once

#include "console/console.h"
#include "model/run_case.h"

namespace fragtraj {

// The entries typed on the form: fourteen prompts inside the "INITIAL DATA"
// panel, each number read into its field.
class FormEntries final : public EntrySource {
 public:
  explicit FormEntries(Console& console);
  void beginEntries(RunData& data) override;
  void readEntry(RunData& data, std::size_t entry, StatementNumber firstStatement) override;
  void endEntries() override;

 private:
  Console& console_;
};

// The form and the preparations it frames, as the run makes them.
void runDataEntryForm(RunData& data, Console& console);

// The "INITIAL DATA" panel that frames the form: title on row 2, frame on
// rows 3 to 22 and columns 10 to 71.
void drawInitialDataPanel(Console& console, const RunData& data);

}  // namespace fragtraj
