/*
 * Builds the bytes of a data file in memory for tests: a header whose picture table locates each
 * picture, then every picture's records encoded one after another.
 */
#pragma once

#include "core/livedata/TDataFile.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// A data file of these pictures, each record after the other.
inline QByteArray DataFileOf(const std::vector<std::vector<TDataRecord>>& pictures) {
    TDataFileHeader header;
    QByteArray records;
    for (const auto& picture : pictures) {
        // Each entry holds the byte offset of the picture's first record (header size plus records
        // written so far) and its record count; PictureCount serves as the index and only then
        // grows.
        header.PictureTable[std::size_t(header.PictureCount++)] = {std::int32_t(TDataFileHeader::Size + records.size()),
                                                                   std::int32_t(picture.size())};
        for (const TDataRecord& r : picture) {
            std::uint8_t raw[TDataRecord::Size];
            r.Encode(raw);
            records.append(reinterpret_cast<const char*>(raw), TDataRecord::Size);
            ++header.RecordCount;
        }
    }
    QByteArray bytes(TDataFileHeader::Size, '\0');
    header.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes + records;
}
