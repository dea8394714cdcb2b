// Output in blocks; SIGPIPE is ignored by the command line, so a closed pipe
// shows as EPIPE here.
#include "commands/output_sink.h"

#include <unistd.h>

#include <cerrno>

namespace fragtraj {
namespace {

constexpr std::size_t blockSize = 1 << 17;

void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char hex[] = "0123456789ABCDEF";
  out += "\\x";
  out += hex[byte >> 4];
  out += hex[byte & 15];
}

// C0 controls but the line feed and the tab, DEL, and the C1 controls as UTF-8.
void appendForTerminal(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
      appendEscaped(out, byte);
    } else if (byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      appendEscaped(out, byte);
      appendEscaped(out, static_cast<unsigned char>(text[++i]));
    } else {
      out += text[i];
    }
  }
}

}  // namespace

OutputSink::OutputSink(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), terminal_(isatty(fd) == 1) {}

void OutputSink::write(std::string_view text) {
  if (terminal_) {
    appendForTerminal(buffer_, text);
  } else if (text.size() >= blockSize) {
    // A large piece (a long path) goes out as it is, without a copy.
    flush();
    writeAll(text);
    return;
  } else {
    buffer_ += text;
  }
  if (buffer_.size() >= blockSize) flush();
}

void OutputSink::flush() {
  writeAll(buffer_);
  buffer_.clear();
}

void OutputSink::writeAll(std::string_view text) {
  if (closed_) return;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd_, text.data() + done, text.size() - done);
    if (wrote >= 0) {
      done += static_cast<std::size_t>(wrote);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EPIPE) {
      closed_ = true;
      buffer_.clear();
      throw OutputClosed{};
    }
    throw OutputError(systemFailure("write", name_, errno));
  }
}

RecordOutput::RecordOutput(const std::string& path) {
  if (path.empty() || path == "-") {
    sink_ = std::make_unique<OutputSink>(STDOUT_FILENO);
    return;
  }
  file_ = std::make_unique<OutputFile>(path, LinkAtTarget::followedToStream);
  sink_ = std::make_unique<OutputSink>(file_->descriptor(), file_->name());
}

void RecordOutput::finish() {
  sink_->flush();
  if (file_) file_->commit();
}

}  // namespace fragtraj
