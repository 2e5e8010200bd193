#pragma once

#include <optional>
#include <random>
#include <vector>
#include <zlib.h>

// What zlib inflates the raw stream to, or nothing when it is not exactly one whole stream.
inline std::optional<std::vector<unsigned char>> rawInflated(
    const std::vector<unsigned char> &stream, size_t expectedSize)
{
    std::vector<unsigned char> output(expectedSize + 1);
    z_stream z {};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<unsigned char *>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = output.data();
    z.avail_out = uInt(output.size());
    const int result = inflate(&z, Z_FINISH);
    const bool whole = result == Z_STREAM_END && z.avail_in == 0;
    output.resize(output.size() - z.avail_out);
    inflateEnd(&z);
    if (!whole)
        return std::nullopt;
    return output;
}

// Bytes no coder finds a copy in.
inline std::vector<unsigned char> randomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size);
    for (unsigned char &byte : bytes)
        byte = static_cast<unsigned char>(random());
    return bytes;
}
