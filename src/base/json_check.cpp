// The check walks the text as nlohmann-json's parser reports it, keeping only
// the open containers; the key path is spelled out only for a fault.
#include "base/json_check.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <unordered_set>

#include "base/message_text.h"

namespace fragtraj {

std::string JsonFault::text() const { return path.empty() ? message : path + ": " + message; }

std::string childPath(const std::string& path, std::string_view key) {
  return path.empty() ? printableText(key) : path + "." + printableText(key);
}

std::string elementPath(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

namespace {

using Json = nlohmann::json;

struct Container {
  bool array = false;
  std::size_t elements = 0;  // values begun in an array, members in an object
  std::string key;           // an object's latest key
  std::unordered_set<std::string> keys;
};

// The parser's own words for what it met, without its tag and position.
std::string parserReason(const std::string& what) {
  const std::size_t dash = what.find(" - ");
  std::string reason = dash == std::string::npos ? what : what.substr(dash + 3);
  const std::size_t lastRead = reason.find("; last read:");
  if (lastRead != std::string::npos) reason.erase(lastRead);
  return printableText(reason);
}

// "column C" on the first line, else "line L, column C", from the parser's message.
std::string placeIn(const std::string& what) {
  unsigned line = 0, column = 0;
  const std::size_t at = what.find("at line ");
  if (at == std::string::npos || std::sscanf(what.c_str() + at, "at line %u, column %u", &line, &column) != 2)
    return "where the parser stopped";
  return (line == 1 ? "" : "line " + std::to_string(line) + ", ") + "column " + std::to_string(column);
}

class Checker final : public nlohmann::json_sax<Json> {
 public:
  explicit Checker(TopLevelNumberTexts* numbers) : numbers_(numbers) {}

  const std::optional<JsonFault>& fault() const { return fault_; }

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t& text) override {
    if (numbers_ != nullptr && open_.size() == 1 && !open_.back().array)
      numbers_->emplace_back(open_.back().key, text);
    return value();
  }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }

  bool start_object(std::size_t) override { return open(false); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    Container& top = open_.back();
    top.key = name;
    if (++top.elements > maxObjectMembers)
      return refuse(pathOf(open_.size() - 1),
                    "an object with more than " + std::to_string(maxObjectMembers) + " members");
    if (!top.keys.insert(name).second) return refuse(pathOf(open_.size()), "given twice");
    return true;
  }

  bool parse_error(std::size_t, const std::string& lastToken,
                   const nlohmann::detail::exception& error) override {
    if (fault_) return false;  // the check itself stopped the parser
    const std::string reason = error.what();
    const std::string where = " (" + placeIn(reason) + ")";
    if (error.id == 406) return refuse(nextPath(), "a number out of range: " + printableText(lastToken));
    if (reason.find("ill-formed UTF-8") != std::string::npos) return refuse(nextPath(), "not UTF-8" + where);
    if (reason.find("unexpected end of input") != std::string::npos)
      return refuse("", "the text ends inside a JSON value (cut short?)" + where);
    if (lastToken.ends_with('N') || lastToken.ends_with('I'))
      return refuse(nextPath(), "NaN and Infinity are not JSON numbers" + where);
    return refuse(nextPath(), "not JSON" + where + ": " + parserReason(reason));
  }

 private:
  // A value begins where the innermost container says.
  bool value() {
    if (!open_.empty() && open_.back().array) ++open_.back().elements;
    return true;
  }

  bool open(bool array) {
    if (open_.size() == maxJsonNesting)
      return refuse(nextPath(), "nested deeper than " + std::to_string(maxJsonNesting) + " levels");
    value();
    open_.push_back(Container{array, 0, {}, {}});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  bool refuse(std::string path, std::string message) {
    fault_ = JsonFault{std::move(path), std::move(message)};
    return false;
  }

  // The path of the value inside the first DEPTH open containers.
  std::string pathOf(std::size_t depth) const {
    std::string path;
    for (std::size_t i = 0; i < depth; ++i) {
      const Container& c = open_[i];
      path = c.array ? elementPath(path, c.elements - 1) : childPath(path, c.key);
    }
    return path;
  }

  // Where the value being read lies: after a key, or the next element.
  std::string nextPath() const {
    if (open_.empty() || !open_.back().array) return pathOf(open_.size());
    std::string path = pathOf(open_.size() - 1);
    return elementPath(path, open_.back().elements);
  }

  TopLevelNumberTexts* numbers_;
  std::vector<Container> open_;
  std::optional<JsonFault> fault_;
};

}  // namespace

std::optional<JsonFault> checkJson(std::string_view text, TopLevelNumberTexts* numbers) {
  Checker checker(numbers);
  Json::sax_parse(text.begin(), text.end(), &checker);
  return checker.fault();
}

}  // namespace fragtraj
