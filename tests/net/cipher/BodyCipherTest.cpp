/*
 * Tests the body cipher from the inside out: first raw AES-128 blocks against published vectors,
 * then PKCS#7 padding, then the combined calls that encrypt and decrypt a message. Two ways of
 * decrypting are told apart: one keeps the padding and drops an incomplete last block, the other
 * removes the padding and refuses a malformed body. The later tests cover output strings that
 * overlap the input or the key, and what the output holds after a failure. Expected values come
 * from fixed vectors or from earlier calls in the same test.
 */
#include "net/BodyCipher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes two digits per byte; the i + 1 bound drops an odd last digit, so "6bc" gives the single
// byte 0x6b. std::stoi throws if a pair does not begin with a hex digit.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string toHex(const std::string& bytes) {
    static const char* kDigits = "0123456789abcdef";
    std::string hex;
    // Reading as unsigned char keeps bytes from 0x80 up positive, otherwise the shift could give a
    // negative index. The byte 0xc5 gives 12 and 5, written "c5".
    for (unsigned char c : bytes) {
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 15]);
    }
    return hex;
}

struct KnownAnswer {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendix C.1 and NIST SP 800-38A F.1.1/F.1.2 (ECB-AES128, four blocks).
const KnownAnswer kKnownAnswers[] = {
    {"FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"SP 800-38A F.1.1", "2b7e151628aed2a6abf7158809cf4f3c",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
     "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
};

TEST(BodyCipherTest, KnownAnswersBothWays) {
    for (const KnownAnswer& vector : kKnownAnswers) {
        SCOPED_TRACE(vector.name);
        std::string out;
        ASSERT_TRUE(BodyCipher::encryptBlocks(fromHex(vector.key), fromHex(vector.plain), out));
        EXPECT_EQ(toHex(out), vector.cipher);
        // Reuses the string that still holds the cipher bytes, so decryption must replace the old
        // content and not append to it.
        ASSERT_TRUE(BodyCipher::decryptBlocks(fromHex(vector.key), fromHex(vector.cipher), out));
        EXPECT_EQ(toHex(out), vector.plain);
    }
}

TEST(BodyCipherTest, EcbEncryptsEveryBlockOnItsOwn) {
    // Two equal plaintext blocks give two equal cipher blocks: no chaining, no IV.
    const std::string key = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    std::string out;
    ASSERT_TRUE(BodyCipher::encryptBlocks(
        key, fromHex("6bc1bee22e409f96e93d7e117393172a6bc1bee22e409f96e93d7e117393172a"), out));
    // The first cipher block of the SP 800-38A vector above, twice over.
    EXPECT_EQ(toHex(out), "3ad77bb40d7a3660a89ecaf32466ef973ad77bb40d7a3660a89ecaf32466ef97");
}

TEST(BodyCipherTest, PaddingLengths) {
    struct Case {
        size_t length;
        size_t padded;
        unsigned char padByte;
    };
    // Padding always adds at least one byte, so the padded size is (length / 16 + 1) * 16. Length
    // 30 gives 32 with two bytes of value 2, while 16 gives 32 with a whole extra block of value
    // 16.
    const Case cases[] = {{0, 16, 16}, {1, 16, 15},  {15, 16, 1}, {16, 32, 16},
                          {30, 32, 2}, {32, 48, 16}, {33, 48, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string padded = BodyCipher::padPkcs7(std::string(c.length, 'x'));
        ASSERT_EQ(padded.size(), c.padded);
        EXPECT_EQ(padded.substr(0, c.length), std::string(c.length, 'x'));
        for (size_t i = c.length; i < padded.size(); ++i)
            EXPECT_EQ(static_cast<unsigned char>(padded[i]), c.padByte);
    }
}

TEST(BodyCipherTest, WireBodyHasThePaddedLengthAndRoundTrips) {
    const std::string key = "0123456789abcdef";
    // Covers the empty text, lengths inside a block, exact multiples of 16, and a long one: 1000
    // bytes become 1008 on the wire.
    for (size_t length : {0u, 5u, 16u, 30u, 32u, 1000u}) {
        SCOPED_TRACE(length);
        std::string text(length, 'a');
        // The pattern repeats after 26 letters, which does not line up with 16-byte blocks, so
        // neighbouring blocks differ and a swap would be noticed.
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
        std::string body;
        ASSERT_TRUE(BodyCipher::encrypt(key, text, body));
        EXPECT_EQ(body.size(), BodyCipher::padPkcs7(text).size());

        std::string kept;
        ASSERT_TRUE(BodyCipher::decryptKeepPadding(key, body, kept));
        EXPECT_EQ(kept, BodyCipher::padPkcs7(text));

        std::string stripped;
        ASSERT_TRUE(BodyCipher::decryptAndUnpad(key, body, stripped));
        EXPECT_EQ(stripped, text);
    }
}

TEST(BodyCipherTest, ClientDecryptionDropsATrailingPartialBlock) {
    const std::string key = "0123456789abcdef";
    std::string body;
    ASSERT_TRUE(BodyCipher::encrypt(key, std::string(20, 'q'), body));  // 32 bytes
    std::string kept;
    // 36 bytes go in; the four of "tail" do not fill a block and are dropped, leaving 32, of which
    // 20 are text and 12 padding.
    ASSERT_TRUE(BodyCipher::decryptKeepPadding(key, body + "tail", kept));
    EXPECT_EQ(kept.size(), 32u);
    EXPECT_EQ(kept.substr(0, 20), std::string(20, 'q'));
    // Five bytes hold no complete block. The call still succeeds, and the 32 bytes from the
    // previous call must be gone.
    ASSERT_TRUE(BodyCipher::decryptKeepPadding(key, "short", kept));
    EXPECT_TRUE(kept.empty());
}

TEST(BodyCipherTest, StrictDecryptionRefusesWhatIsNotAPaddedBody) {
    const std::string key = "0123456789abcdef";
    // Encrypts without adding padding, so a case can choose the final bytes itself. The plaintext
    // must be a whole number of blocks, as in 15 + 1 or 13 + 3 bytes.
    auto encryptRaw = [&](const std::string& plain) {
        std::string out;
        EXPECT_TRUE(BodyCipher::encryptBlocks(key, plain, out));
        return out;
    };
    std::string good;
    // Seven characters pad to one block, so the cases cut from this body are 15 and 17 bytes long.
    ASSERT_TRUE(BodyCipher::encrypt(key, "{\"a\":1}", good));
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"empty", ""},
        {"partial block", good.substr(0, 15)},
        {"one block too many bytes", good + "x"},
        {"pad byte zero", encryptRaw(std::string(15, 'a') + '\0')},
        {"pad byte seventeen", encryptRaw(std::string(15, 'a') + '\x11')},
        {"pad bytes differ", encryptRaw(std::string(13, 'a') + "\x02\x03\x03")},
        {"wrong key",
         [&] {
             // A 48-byte body made with another key decrypts to noise. Random noise would pass the
             // padding check about once in 256 tries, but key and text are fixed here, so the
             // result is the same on each run.
             std::string other;
             EXPECT_TRUE(BodyCipher::encrypt("fedcba9876543210", std::string(40, 'z'), other));
             return other;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with content so that the check below proves that a refusal empties the output.
        std::string out = "stale";
        EXPECT_FALSE(BodyCipher::decryptAndUnpad(key, c.body, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(BodyCipherTest, AStringMayBeCipheredOntoItself) {
    const std::string key = "0123456789abcdef";
    std::string body;
    ASSERT_TRUE(BodyCipher::encrypt(key, std::string(37, 'r') + "end", body));  // 48 bytes
    std::string plain;
    // Still has its eight padding bytes after the 40 of text. As the body is whole blocks, this is
    // also what decryptKeepPadding must give in the table below.
    ASSERT_TRUE(BodyCipher::decryptBlocks(key, body, plain));
    std::string unpadded;
    ASSERT_TRUE(BodyCipher::decryptAndUnpad(key, body, unpadded));
    ASSERT_EQ(unpadded, std::string(37, 'r') + "end");

    using Call = bool (*)(std::string_view, std::string_view, std::string&);
    // The five functions share one signature, so a plain function pointer can run them through the
    // same two overlap checks.
    struct Case {
        const char* name;
        Call call;
        std::string input;
        std::string expected;
    } cases[] = {
        {"decrypt", BodyCipher::decryptBlocks, body, plain},
        {"decrypt, keep padding", BodyCipher::decryptKeepPadding, body, plain},
        {"decrypt and unpad", BodyCipher::decryptAndUnpad, body, unpadded},
        {"encrypt blocks", BodyCipher::encryptBlocks, plain, body},
        {"encrypt with padding", BodyCipher::encrypt, unpadded, body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string whole = c.input;
        // The input is a view of the string being written. Clearing or resizing the output before
        // the input was read would destroy the data.
        EXPECT_TRUE(c.call(key, whole, whole));
        EXPECT_EQ(whole, c.expected);
        // The key read from the same string as the output.
        std::string keyed = key;
        // Here the key's view points into the output, so the key must be used up or copied before
        // the result is stored.
        EXPECT_TRUE(c.call(std::string_view(keyed), c.input, keyed));
        EXPECT_EQ(keyed, c.expected);
    }
    // A view of the string's own tail: the first block of the body, decrypted onto a longer string.
    std::string tail = "sixteen bytes...." + body;
    // The prefix is 17 characters, so the view starts at the body's first byte. The 65-byte string
    // must shrink to the 16 bytes of that block.
    ASSERT_TRUE(BodyCipher::decryptBlocks(key, std::string_view(tail).substr(17, 16), tail));
    EXPECT_EQ(tail, plain.substr(0, 16));
}

TEST(BodyCipherTest, StripLeavesBadDataUntouched) {
    // The last byte claims five padding bytes, but the four before it are letters, so the call
    // fails and the length stays 16.
    std::string data = std::string(15, 'a') + '\x05';
    EXPECT_FALSE(BodyCipher::stripPkcs7(data));
    EXPECT_EQ(data.size(), 16u);
    // Sixteen bytes of value 16 form a block of pure padding, the padded form of an empty text.
    std::string whole(16, '\x10');
    EXPECT_TRUE(BodyCipher::stripPkcs7(whole));
    EXPECT_TRUE(whole.empty());
}

TEST(BodyCipherTest, KeysMustBeSixteenBytes) {
    std::string out = "stale";
    EXPECT_FALSE(BodyCipher::encrypt("short", "text", out));
    EXPECT_TRUE(out.empty());
    // The key is one character too long while the input is a proper block, so the key length is
    // the sole reason to refuse.
    EXPECT_FALSE(BodyCipher::decryptBlocks("0123456789abcdef0", std::string(16, 'a'), out));
    EXPECT_TRUE(BodyCipher::isValidKey("0123456789abcdef"));
}

}  // namespace
