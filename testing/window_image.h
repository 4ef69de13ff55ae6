#pragma once
// What a window shows, grabbed as a page view's user would see it, for tests that compare it
// with an off-screen drawing.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mfc/window.h"
#include "platform/win32/device_context.h"

inline PixelImage WindowImage(CWnd& window) {
    CDC memory;
    CBitmap bitmap;
    RECT client;
    window.GetClientRect(&client);
    memory.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(client.right, client.bottom, 1, 32, nullptr);
    memory.SelectObject(&bitmap);
    EXPECT_TRUE(window.PrintWindow(&memory));
    return memory.GetSurfaceImage();
}

// Where tests keep the pictures they make for people to look at: $TESSARY_TEST_ARTEFACTS, else
// build/test-artefacts below the folder the tests run in (the source tree's root).
inline std::string TestArtefactFolder() {
    const char* set = getenv("TESSARY_TEST_ARTEFACTS");
    std::string folder = set && *set ? set : "build/test-artefacts";
    std::filesystem::create_directories(folder);
    return folder;
}

// Writes the image as a PNG file (RGB, its zlib stream in stored blocks); false when the file
// cannot be written.
inline bool WritePNG(const PixelImage& image, const std::string& path) {
    auto crc = [](const std::vector<uint8_t>& bytes, size_t from) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = from; i < bytes.size(); ++i) {
            c ^= bytes[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto put32 = [](std::vector<uint8_t>& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(value >> shift));
    };
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(png, uint32_t(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        put32(png, crc(body, 0));
    };
    std::vector<uint8_t> header;
    put32(header, uint32_t(image.width));
    put32(header, uint32_t(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int32_t x = 0; x < image.width; ++x) {
            uint32_t pixel = image.At(x, y);
            raw.insert(raw.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
        }
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0;) {
        size_t length = std::min<size_t>(65535, raw.size() - at);
        bool last = at + length >= raw.size();
        zlib.insert(zlib.end(), {uint8_t(last ? 1 : 0), uint8_t(length), uint8_t(length >> 8), uint8_t(~length),
                                 uint8_t(~length >> 8)});
        zlib.insert(zlib.end(), raw.begin() + long(at), raw.begin() + long(at + length));
        at += length;
        if (last)
            break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(zlib, (b << 16) | a);
    chunk("IDAT", zlib);
    chunk("IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}
