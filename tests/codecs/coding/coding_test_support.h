#pragma once
// Shared helpers of the coder tests: reproducible pseudo-random bytes and an LSB-first code
// writer for building LZW streams by hand.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace talven::coding::test {

inline std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed,
                                             unsigned alphabet = 256) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<unsigned> pick(0, alphabet - 1);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(pick(generator));
    return bytes;
}

// Bytes of a string of '0' and '1' (spaces ignored), most significant bit first, zero-filled:
// fax code written out as the recommendations print it.
inline std::vector<std::uint8_t> bits(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    std::size_t count = 0;
    for (char c : text) {
        if (c == ' ') continue;
        if (count % 8 == 0) bytes.push_back(0);
        if (c == '1') bytes.back() |= static_cast<std::uint8_t>(0x80 >> count % 8);
        ++count;
    }
    return bytes;
}

// Packs codes of the given widths least significant bit first, as GIF and SQZ store them.
class LsbCodeWriter {
public:
    void put(unsigned code, unsigned width) {
        for (unsigned i = 0; i < width; ++i, ++bitCount_) {
            if (bitCount_ % 8 == 0) bytes_.push_back(0);
            if ((code >> i & 1) != 0)
                bytes_.back() |= static_cast<std::uint8_t>(1u << bitCount_ % 8);
        }
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t bitCount_ = 0;
};

// Reads codes of given widths least significant bit first.
class LsbCodeReader {
public:
    explicit LsbCodeReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool get(unsigned width, unsigned& code) {
        if (bitPos_ + width > bytes_.size() * 8) return false;
        code = 0;
        for (unsigned i = 0; i < width; ++i, ++bitPos_) {
            code |= static_cast<unsigned>(bytes_[bitPos_ / 8] >> bitPos_ % 8 & 1) << i;
        }
        return true;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t bitPos_ = 0;
};

}  // namespace talven::coding::test
