// A text is checked as a whole, as a case file's cell is: a text the form
// would cut while it is typed is refused here instead of silently cut.
#include "entry_conversion.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "base/entry_check.h"

namespace fragtraj::python {

namespace {

std::string entryLabel(std::size_t entry, long caseIndex) {
  std::string label = "entry '" + std::string(entryNames[entry]) + "'";
  if (caseIndex >= 0) label += " of case " + std::to_string(caseIndex);
  return label;
}

// The nearest single to a Python int. Within 64 bits the conversion rounds
// once; beyond, it goes through the nearest double.
float intValue(py::handle value, std::size_t entry, long caseIndex) {
  int overflow = 0;
  const long long small = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (overflow == 0) {
    if (small == -1 && PyErr_Occurred()) throw py::error_already_set();
    return static_cast<float>(small);
  }
  const double wide = PyLong_AsDouble(value.ptr());
  if (wide == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    // Its digits, not the number: a line of hundreds of digits says nothing more.
    const std::string digits = py::repr(value);
    throw py::value_error(entryLabel(entry, caseIndex) + ": an integer of " + std::to_string(digits.size()) +
                          " digits is too large");
  }
  return static_cast<float>(wide);
}

}  // namespace

float entryValue(py::handle value, std::size_t entry, long caseIndex) {
  PyObject* object = value.ptr();
  if (PyUnicode_Check(object)) {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(object, &size);
    if (text == nullptr) throw py::error_already_set();
    const EntryCheck check = checkEntry(std::string_view(text, static_cast<std::size_t>(size)));
    if (!check.accepted)
      throw py::value_error(entryLabel(entry, caseIndex) + ": the text " +
                            std::string(py::repr(value)) + " is not a number the form accepts");
    return check.value;
  }
  // A truth value is no measurement, though both bools convert to numbers.
  if (PyBool_Check(object) || std::string_view(Py_TYPE(object)->tp_name) == "numpy.bool_")
    throw py::type_error(entryLabel(entry, caseIndex) + ": expected a number or a text, got bool");
  if (PyFloat_Check(object)) return static_cast<float>(PyFloat_AS_DOUBLE(object));
  if (PyLong_Check(object)) return intValue(value, entry, caseIndex);
  if (PyIndex_Check(object)) {  // numpy's integers
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(object));
    if (!index) throw py::error_already_set();
    return intValue(index, entry, caseIndex);
  }
  const PyNumberMethods* number = Py_TYPE(object)->tp_as_number;
  if (number != nullptr && number->nb_float != nullptr) {
    // numpy.float32 widens exactly, so it comes back as it was.
    const double wide = PyFloat_AsDouble(object);
    if (wide == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return static_cast<float>(wide);
  }
  throw py::type_error(entryLabel(entry, caseIndex) + ": expected a number or a text, got " +
                       std::string(py::str(py::type::handle_of(value).attr("__name__"))));
}

EntryValues entryValues(const py::sequence& values) {
  if (values.size() != entryCount) throw py::value_error("expected the fourteen entries");
  EntryValues entries{};
  for (std::size_t i = 0; i < entryCount; ++i) entries[i] = entryValue(values[i], i);
  return entries;
}

std::vector<EntryValues> casesOf(const EntryArray& entries) {
  if (entries.ndim() != 2 || entries.shape(1) != static_cast<py::ssize_t>(entryCount))
    throw py::value_error("expected an array of shape (cases, 14)");
  const auto count = static_cast<std::size_t>(entries.shape(0));
  std::vector<EntryValues> cases(count);
  const float* in = entries.data();
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t e = 0; e < entryCount; ++e) cases[i][e] = in[i * entryCount + e];
  return cases;
}

}  // namespace fragtraj::python
