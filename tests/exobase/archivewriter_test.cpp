// The test writers of KEY, VLT and encapsulated files against bytes written
// by hand from the layouts, so that a writer fault cannot hide behind a
// mirrored reader fault.
#include <gtest/gtest.h>

#include "support/archivewriter.h"

namespace {

using krtest::Bytes;

TEST(ArchiveWriter, KeyFileBytes) {
    const Bytes written = krtest::WriteKeyFile({{"d\\a.v", 0x44, 1}}, {{"ab", 2017, 0x00100003}});
    const Bytes expected = {
        'K', 'E', 'Y', ' ', 'V', '1', ' ', ' ',  // signature, version
        1, 0, 0, 0,                               // archives
        1, 0, 0, 0,                               // keys
        24, 0, 0, 0,                              // archive table
        42, 0, 0, 0,                              // key table: 24 + 12 + 6
        0x44, 0, 0, 0,                            // archive file size
        36, 0, 0, 0,                              // name offset
        6, 0,                                     // name length
        1, 0,                                     // drives
        'd', '\\', 'a', '.', 'v', 0,              // name
        'a', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xE1, 0x07,                               // type 2017
        0x03, 0x00, 0x10, 0x00,                   // archive 1, entry 3
    };
    EXPECT_EQ(written, expected);
}

TEST(ArchiveWriter, VltFileBytes) {
    const Bytes written = krtest::WriteVltFile({{2017, {'x', 'y'}}});
    const Bytes expected = {
        'V', 'L', 'T', 'F', 'V', '1', ' ', ' ',
        1, 0, 0, 0,     // variable resources
        0, 0, 0, 0,     // fixed resources
        20, 0, 0, 0,    // table offset
        0, 0, 0, 0,     // id
        36, 0, 0, 0,    // data offset: 20 + 16
        2, 0, 0, 0,     // size
        0xE1, 7, 0, 0,  // type
        'x', 'y',
    };
    EXPECT_EQ(written, expected);
}

TEST(ArchiveWriter, EncapsulatedFileBytes) {
    krtest::ErfContents contents;
    contents.signature = "HAK ";
    contents.version = "V1.1";
    contents.descriptions = {{1, "hi"}};
    contents.entries = {{"m", 2014, {'z'}}};
    const Bytes written = krtest::WriteEncapsulatedFile(contents);
    Bytes expected = {
        'H', 'A', 'K', ' ', 'V', '1', '.', '1',
        1, 0, 0, 0,    // description strings
        10, 0, 0, 0,   // description block size
        1, 0, 0, 0,    // entries
        160, 0, 0, 0,  // description offset
        170, 0, 0, 0,  // key list
        194, 0, 0, 0,  // resource list
    };
    expected.resize(160, 0);
    const Bytes rest = {
        1, 0, 0, 0, 2, 0, 0, 0, 'h', 'i',                          // description
        'm', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,          // key name
        0, 0, 0, 0, 0xDE, 0x07, 0, 0,                              // id 0, type 2014
        202, 0, 0, 0, 1, 0, 0, 0,                                  // offset, size
        'z',
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(written, expected);
}

}  // namespace
