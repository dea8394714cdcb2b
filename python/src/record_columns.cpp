// Field values as Python objects.
#include "record_columns.h"

namespace fragtraj::python {

// Visits the value with one overload per kind it can hold. Lists are built item by item into new
// Python objects, so the result outlives the record whose texts and faults the spans only borrow.
// The calling thread must hold the interpreter's lock.
py::object pythonValue(const FieldValue& value, const py::object& float32) {
  struct Convert {
    const py::object& float32;
    py::object operator()(std::monostate) const { return py::none(); }
    // Widening a single to double is exact, so float32 rounds it back to the same bits.
    py::object operator()(float v) const { return float32(static_cast<double>(v)); }
    py::object operator()(double v) const { return py::float_(v); }
    py::object operator()(long v) const { return py::int_(v); }
    py::object operator()(std::string_view v) const { return py::str(std::string(v)); }
    py::object operator()(std::span<const std::string> texts) const {
      py::list items;
      for (const std::string& t : texts) items.append(t);
      return items;
    }
    py::object operator()(std::span<const FaultRecord> faults) const {
      py::list items;
      for (const FaultRecord& f : faults) items.append(faultTuple(f));
      return items;
    }
  };
  return std::visit(Convert{float32}, value);
}

}  // namespace fragtraj::python
