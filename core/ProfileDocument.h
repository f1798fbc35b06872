#pragma once

#include "TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

namespace quillery {

// The text of one profile (INI) file held in memory: read once, it answers
// any number of reads and takes any number of writes and erasures, and gives
// the bytes that the file then holds. The rules of reading and writing are
// those of ProfileFile (ProfileFile.h): a document that takes a series of
// writes and erasures ends with the bytes that the file would hold after the
// same series done one by one on the file, and reads as that file would after
// each step. The file is split into lines once, and each section's keys are
// looked up by name in a hash, so that a look-up costs the same whatever the
// section's size.
class ProfileDocument {
public:
    // The document of a file holding `bytes` (empty for an absent file).
    // `lastSeen` is the encoding of non-ASCII text written into a file of
    // plain ASCII: that of the file as it was last seen, so that a
    // Windows-1252 file stays one when its only non-ASCII entries are erased
    // and written again.
    ProfileDocument(const QByteArray& bytes, TextEncoding lastSeen);
    ~ProfileDocument();

    ProfileDocument(ProfileDocument&& other) noexcept;
    ProfileDocument& operator=(ProfileDocument&& other) noexcept;
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;

    // The value of `key` in `section`, or `defaultValue` when either is absent.
    [[nodiscard]] QString readString(const QString& section, const QString& key,
                                     const QString& defaultValue) const;

    // The key names the section holds, in file order, each name once (with the
    // spelling of its first appearance).
    [[nodiscard]] QStringList readSectionKeys(const QString& section) const;

    // The number of key names that readSectionKeys() gives.
    [[nodiscard]] qsizetype keyCount(const QString& section) const;

    // Calls `visit(key, value)` for each key name the section holds, in file
    // order, with the spelling of its first appearance and the value that
    // readString() gives for it: readSectionKeys() and the read of each key
    // in one pass. `key` is valid during the call only.
    void forEachEntry(const QString& section,
                      const std::function<void(QStringView key, QString value)>& visit) const;

    // Stores one entry.
    void writeString(const QString& section, const QString& key, const QString& value);

    // Removes every section named `section` with all its entries. Returns
    // whether there was one.
    bool eraseSection(const QString& section);

    // Makes `section` the list `values` under the keys 0, 1, 2 and so on:
    // the same as eraseSection(section) followed by a writeString() of each
    // value under its number, in order, and at the cost of writing the
    // entries alone.
    void writeList(const QString& section, const QStringList& values);

    // Whether a write, or an erasure that removed a section, changed the
    // document since it was read: only then is there something to write
    // back. A write counts even when it left every byte as it was, as
    // writing a file does.
    [[nodiscard]] bool isModified() const;

    // The encoding that non-ASCII text written into the file of toBytes()
    // takes when that file holds plain ASCII alone: the 8-bit encoding of
    // the document, and UTF-8 for a UTF-16 file, which holds every character.
    [[nodiscard]] TextEncoding encoding() const;

    // The bytes of the file that holds the document.
    [[nodiscard]] QByteArray toBytes() const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace quillery
