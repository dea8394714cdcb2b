// The readers behind openCases; each file format in a file of its own.
#pragma once

#include <memory>

#include "cases/byte_input.h"
#include "cases/case_reader.h"
#include "cases/entry_cells.h"

namespace fragtraj {

// OUTPUT_NAMES: CaseSource::outputNames.
std::unique_ptr<CaseReader> openCsvCases(std::unique_ptr<ByteInput> input, const EntryOverrides& overrides,
                                         const std::vector<std::string>& outputNames);
std::unique_ptr<CaseReader> openJsonLinesCases(std::unique_ptr<ByteInput> input,
                                               const EntryOverrides& overrides,
                                               const std::vector<std::string>& outputNames);

}  // namespace fragtraj
