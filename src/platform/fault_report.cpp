/*
 * Maps each fault to fixed words and assembles the line in a buffer on the stack. Both forms of
 * report fill a Line and finish with send, which adds the line feed and writes to standard error.
 * put_reason uses the same wording but leaves the output to the caller's sink.
 */
#include "platform/fault_report.hpp"

#include <algorithm>
#include <cstring>

#include "texts/fixed_texts.hpp"

namespace zep {
namespace {

std::string_view reason(IoFault fault) {
    switch (fault) {
        case IoFault::NotOpen: return messages::reason_not_open;
        case IoFault::IsDirectory: return messages::reason_is_directory;
        case IoFault::NoSpace: return messages::reason_no_space;
        case IoFault::TooLarge: return messages::reason_too_large;
        case IoFault::DeviceError: return messages::reason_device_error;
        case IoFault::ReaderGone: return messages::reason_reader_gone;
        case IoFault::NotFound: return messages::reason_not_found;
        case IoFault::NoPermission: return messages::reason_no_permission;
        case IoFault::None:
        case IoFault::Other: break;
    }
    return messages::reason_system_error;
}

// A line of bounded length assembled in place.
class Line {
public:
    // Text beyond the 256 bytes is cut off, so the copy never runs past the buffer.
    void add(std::string_view text) {
        const std::size_t count = std::min(text.size(), sizeof bytes_ - size_);
        std::memcpy(bytes_ + size_, text.data(), count);
        size_ += count;
    }
    void add_number(int value) {
        char digits[16];
        std::size_t count = 0;
        // Negated as unsigned, because the smallest int has no positive counterpart. Digits come
        // out last first: -25 is stored as "52-" and then reversed; 0 still yields one digit.
        unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0) digits[count++] = '-';
        std::reverse(digits, digits + count);
        add({digits, count});
    }
    void put_to(ByteSink& out) const { out.put(std::string_view(bytes_, size_)); }
    void send() {
        add("\n");
        static_cast<void>(write_all(StandardStream::Error, bytes_, size_));
    }

private:
    char bytes_[256];
    std::size_t size_ = 0;
};

}  // namespace

void put_reason(ByteSink& out, IoError error) {
    out.put(reason(error.fault));
    // These two faults share the general wording, so the number is what tells one such error from
    // another.
    if (error.fault == IoFault::Other || error.fault == IoFault::None) {
        Line line;
        line.add_number(error.code);
        line.put_to(out);
    }
}

void report(std::string_view message) {
    Line line;
    line.add(message);
    line.send();
}

void report(std::string_view what, IoError error) {
    Line line;
    line.add(what);
    line.add(": ");
    line.add(reason(error.fault));
    if (error.fault == IoFault::Other || error.fault == IoFault::None) line.add_number(error.code);
    line.add("。");
    line.send();
}

}  // namespace zep
