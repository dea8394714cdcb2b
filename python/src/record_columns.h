// NumPy columns named and typed by a record table: singles float32, doubles
// float64, whole numbers int64, texts str, lists object arrays of tuples.
// Filled from any thread, each record writing only its own elements.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "records/field_table.h"
#include "run_result.h"

namespace fragtraj::python {

namespace py = pybind11;

// A whole field with no value (no whole field is ever negative).
inline constexpr std::int64_t noWhole = -1;

// The field's value as Python sees it: None when absent, a single as
// numpy.float32 (FLOAT32), a list as a list (faults as (code, statement, step)).
py::object pythonValue(const FieldValue& value, const py::object& float32);

// (name, kind, meaning, in_csv) of each of TABLE's fields.
template <typename Source>
py::tuple describeFields(const FieldTable<Source>& table) {
  py::list fields;
  for (const Field<Source>& field : table.fields)
    fields.append(py::make_tuple(std::string(field.info.name), std::string(kindName(field.info.kind)),
                                 std::string(field.info.meaning), field.info.csv));
  return py::tuple(fields);
}

template <typename Source>
class RecordColumns {
 public:
  // COUNT records of TABLE's CSV fields; with the interpreter's lock. The
  // flown numbers are singles (the calculator's) unless ACCURATE.
  RecordColumns(const FieldTable<Source>& table, std::size_t count, bool accurate = false)
      : count_(count), accurate_(accurate) {
    for (const Field<Source>& field : table.fields) {
      if (!field.info.csv) continue;
      Column column{&field, {}, nullptr, {}};
      switch (field.info.kind) {
        case FieldKind::flown:
          if (accurate) column.numbers = py::array_t<double>(py::ssize_t(count));
          else column.numbers = py::array_t<float>(py::ssize_t(count));
          break;
        case FieldKind::single: column.numbers = py::array_t<float>(py::ssize_t(count)); break;
        case FieldKind::double_: column.numbers = py::array_t<double>(py::ssize_t(count)); break;
        case FieldKind::whole: column.numbers = py::array_t<std::int64_t>(py::ssize_t(count)); break;
        case FieldKind::text:
        case FieldKind::list:
        case FieldKind::object: column.values.resize(count); break;
      }
      if (isNumber(field.info.kind)) column.data = column.numbers.mutable_data();
      columns_.push_back(std::move(column));
    }
  }

  // Record INDEX from SOURCE; without the lock.
  void store(std::size_t index, const Source& source) {
    for (Column& column : columns_) {
      const FieldValue value = column.field->value(source);
      switch (column.field->info.kind) {
        case FieldKind::flown:
          if (accurate_) put<double>(column, index, value);
          else put<float>(column, index, value);
          break;
        case FieldKind::single: put<float>(column, index, value); break;
        case FieldKind::double_: put<double>(column, index, value); break;
        case FieldKind::whole: put<std::int64_t>(column, index, value); break;
        case FieldKind::text:
        case FieldKind::list:
        case FieldKind::object: column.values[index] = OwnedValue(value); break;
      }
    }
  }

  // The columns by name, in the table's order; with the lock.
  py::dict take() {
    py::dict out;
    const py::object numpy = py::module_::import("numpy");
    for (Column& column : columns_) {
      const std::string name(column.field->info.name);
      if (isNumber(column.field->info.kind)) {
        out[py::str(name)] = std::move(column.numbers);
        continue;
      }
      if (column.field->info.kind == FieldKind::text) {
        py::list texts;
        for (const OwnedValue& v : column.values) texts.append(v.text);
        out[py::str(name)] = numpy.attr("array")(texts, py::arg("dtype") = "str");
        continue;
      }
      py::object lists = numpy.attr("empty")(count_, py::arg("dtype") = "object");
      lists.attr("fill")(py::tuple());
      for (std::size_t i = 0; i < count_; ++i)
        if (!column.values[i].empty()) lists[py::int_(i)] = column.values[i].python();
      out[py::str(name)] = lists;
    }
    return out;
  }

 private:
  // A text or list value kept past its record's lifetime.
  struct OwnedValue {
    OwnedValue() = default;
    explicit OwnedValue(const FieldValue& value);
    bool empty() const { return texts.empty() && faults.empty(); }
    py::tuple python() const;
    std::string text;
    std::vector<std::string> texts;
    std::vector<FaultRecord> faults;
  };
  struct Column {
    const Field<Source>* field;
    py::array numbers;  // a numeric column
    void* data;
    std::vector<OwnedValue> values;  // a text or list column
  };

  static bool isNumber(FieldKind kind) {
    return kind == FieldKind::single || kind == FieldKind::double_ || kind == FieldKind::whole ||
           kind == FieldKind::flown;
  }

  template <typename T>
  static void put(Column& column, std::size_t index, const FieldValue& value) {
    T stored;
    if (const auto* f = std::get_if<float>(&value)) {
      stored = static_cast<T>(*f);
    } else if (const auto* d = std::get_if<double>(&value)) {
      stored = static_cast<T>(*d);
    } else if (const auto* w = std::get_if<long>(&value)) {
      stored = static_cast<T>(*w);
    } else if constexpr (std::is_floating_point_v<T>) {
      stored = std::numeric_limits<T>::quiet_NaN();
    } else {
      stored = noWhole;
    }
    static_cast<T*>(column.data)[index] = stored;
  }

  std::size_t count_;
  bool accurate_;
  std::vector<Column> columns_;
};

template <typename Source>
RecordColumns<Source>::OwnedValue::OwnedValue(const FieldValue& value) {
  if (const auto* t = std::get_if<std::string_view>(&value)) text = *t;
  if (const auto* l = std::get_if<std::span<const std::string>>(&value)) texts.assign(l->begin(), l->end());
  if (const auto* f = std::get_if<std::span<const FaultRecord>>(&value)) faults.assign(f->begin(), f->end());
}

template <typename Source>
py::tuple RecordColumns<Source>::OwnedValue::python() const {
  py::list items;
  for (const FaultRecord& f : faults) items.append(faultTuple(f));
  for (const std::string& t : texts) items.append(t);
  return py::tuple(items);
}

}  // namespace fragtraj::python
