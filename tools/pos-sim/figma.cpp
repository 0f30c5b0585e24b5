/*
 * Serves an images API in two steps: one route turns node ids into picture URLs, a second serves
 * the picture behind such a URL. The picture is painted once into an RGB buffer by drawFrame,
 * packed by encodePng and kept until the program ends. The PNG is put together by hand, each chunk
 * with its CRC-32 and the pixels in an uncompressed zlib stream, so no image library is needed.
 */
#include "figma.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <sstream>

namespace possim {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char *kFramePrefix = "/figma-frames/";

// Table-driven CRC-32 as PNG uses it. The value is inverted on entry and on exit, so passing an
// earlier result as crc continues that checksum over more data; the default 0 starts a new one.
std::uint32_t crc32(const std::string &data, std::uint32_t crc = 0)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (const unsigned char b : data)
        crc = table[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, whatever the host's byte order: 430 (0x1AE) goes out as 00 00 01
// AE.
void putBigEndian(std::string &out, std::uint32_t value)
{
    out += char((value >> 24) & 0xFF);
    out += char((value >> 16) & 0xFF);
    out += char((value >> 8) & 0xFF);
    out += char(value & 0xFF);
}

// Appends one PNG chunk. The length counts the data alone, but the CRC covers type and data, so
// the two are joined first.
void chunk(std::string &png, const char *type, const std::string &data)
{
    putBigEndian(png, std::uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    putBigEndian(png, crc32(typed));
}

// A zlib stream of stored (uncompressed) blocks: no compression library for
// a test picture.
std::string zlibStored(const std::string &raw)
{
    std::string out("\x78\x01", 2);
    std::size_t at = 0;
    // A do-while, so that empty input still yields the one final block a stream must have. The
    // frame's 1,203,212 raw bytes become 18 blocks of 65,535 and a last one of 23,582.
    do {
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + len == raw.size();
        // Block header: the final-block flag with type 0 (stored) in the bits above it, then the
        // length and its complement, 16 bits each, low byte first.
        out += char(last ? 1 : 0);
        out += char(len & 0xFF);
        out += char((len >> 8) & 0xFF);
        out += char(~len & 0xFF);
        out += char((~len >> 8) & 0xFF);
        out.append(raw, at, len);
        at += len;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, written high byte first, unlike the block lengths. Bytes
    // are read as unsigned, since negative values would spoil the sums. For the single byte 97, a
    // and b both end as 98, giving 0x00620062.
    std::uint32_t a = 1, b = 0;
    for (const unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

// 5 x 7 glyphs, one text row per line, '#' lit.
const std::map<char, std::array<const char *, 7>> &glyphs()
{
    // Each row must be five characters wide, since Canvas::text reads columns 0 to 4.
    static const std::map<char, std::array<const char *, 7>> g{
        {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
        {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
        {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
        {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
        {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
        {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
        {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
        {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
        {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
        {':', {"     ", "  #  ", "  #  ", "     ", "  #  ", "  #  ", "     "}},
        {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
        {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
        {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    };
    return g;
}

// An RGB picture held row by row from the top, three bytes a pixel, which is the layout encodePng
// takes. It starts out white, and all drawing goes through pixel(), which clips, so shapes may
// hang over the edges.
struct Canvas {
    int width;
    int height;
    std::string rgb;

    Canvas(int w, int h) : width(w), height(h), rgb(std::size_t(w) * h * 3, char(0xFF)) {}

    void pixel(int x, int y, std::uint32_t color)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        // On a 430-wide canvas, pixel (1, 1) starts at byte (430 + 1) * 3 = 1293.
        const std::size_t at = (std::size_t(y) * width + x) * 3;
        rgb[at] = char((color >> 16) & 0xFF);
        rgb[at + 1] = char((color >> 8) & 0xFF);
        rgb[at + 2] = char(color & 0xFF);
    }
    void fill(int x, int y, int w, int h, std::uint32_t color)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                pixel(i, j, color);
    }
    void text(int x, int y, int scale, const std::string &s, std::uint32_t color)
    {
        for (const char c : s) {
            const auto it = glyphs().find(c);
            if (it != glyphs().end()) {
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (it->second[std::size_t(row)][col] == '#')
                            fill(x + col * scale, y + row * scale, scale, scale, color);
            }
            // Five columns and a blank one. A character without a glyph moves on as well and shows
            // as a gap. At scale 4 the 15 characters of the title take 15 * 24 = 360 px.
            x += 6 * scale;
        }
    }
};

// A phone screen as a designer would hand it over: the bezel (20 px each
// side, so the screen is the display's 390-px column), a 10-px grid with a
// stronger line every 50 px and a label every 100 px, and a few blocks where
// a header, cards and a button would be.
std::string drawFrame()
{
    const int w = FigmaImages::kFrameWidth;
    const int h = FigmaImages::kFrameHeight;
    Canvas c(w, h);
    constexpr int bezel = 20;
    // Painted back to front: bezel, screen, grid, blocks, labels. Each step covers what lies under
    // it, so the order matters.
    c.fill(0, 0, w, h, 0x202124);
    c.fill(bezel, bezel, w - 2 * bezel, h - 2 * bezel, 0xFFFFFF);
    for (int y = bezel; y < h - bezel; ++y)
        for (int x = bezel; x < w - bezel; ++x) {
            const int sx = x - bezel, sy = y - bezel;
            // Multiples of 50 are tested first because they are multiples of 10 too and would
            // otherwise get the weaker colour.
            if (sx % 50 == 0 || sy % 50 == 0)
                c.pixel(x, y, 0x9AA0A6);
            else if (sx % 10 == 0 || sy % 10 == 0)
                c.pixel(x, y, 0xE0E3E7);
        }
    c.fill(bezel, bezel, w - 2 * bezel, 64, 0x1A73E8);
    c.text(bezel + 16, bezel + 18, 4, "FIGMA FRAME 1:2", 0xFFFFFF);
    for (int card = 0; card < 3; ++card) {
        // Cards start at y 130, 300 and 470. They are 320 px wide and end at x 360, which leaves
        // the column from x 370 to the grid labels.
        const int top = bezel + 110 + card * 170;
        c.fill(bezel + 20, top, w - 2 * bezel - 70, 140, 0xF1F3F4);
        c.fill(bezel + 20, top, 8, 140, card == 1 ? 0xE8710A : 0x188038);
        c.text(bezel + 44, top + 20, 3, "CARD " + std::to_string(card + 1), 0x202124);
    }
    c.fill(bezel + 20, h - bezel - 110, w - 2 * bezel - 40, 60, 0xC5221F);
    c.text(bezel + 110, h - bezel - 92, 4, "OK", 0xFFFFFF);
    // Labels run from 100 to 800, each 3 px under its line. Drawn last, so the 800 one shows on
    // top of the button, which reaches x 390.
    for (int y = 100; y < h - 2 * bezel; y += 100)
        c.text(w - bezel - 40, bezel + y + 3, 2, std::to_string(y), 0x5F6368);
    return encodePng(w, h, c.rgb);
}

} // namespace

// Writes signature, IHDR, IDAT and IEND in the order PNG demands. rgb must hold width * height * 3
// bytes: append() cuts a short row silently and throws std::out_of_range when a row starts past
// the end.
std::string encodePng(int width, int height, const std::string &rgb)
{
    std::string raw;
    raw.reserve(std::size_t(height) * (std::size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw += char(0); // no filter
        raw.append(rgb, std::size_t(y) * width * 3, std::size_t(width) * 3);
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBigEndian(header, std::uint32_t(width));
    putBigEndian(header, std::uint32_t(height));
    header += char(8); // bit depth
    header += char(2); // truecolour
    // Compression, filter and interlace method, all 0, which brings the header to its fixed 13
    // bytes.
    header += std::string(3, char(0));
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", {});
    return png;
}

const std::string &FigmaImages::framePng()
{
    // A function-local static is initialised once even if several server threads ask at the same
    // moment.
    static const std::string png = drawFrame();
    return png;
}

FigmaImages::FigmaImages(std::string token) : m_token(std::move(token)) {}

// The first handler keeps this, so the object must outlive the server's last request.
void FigmaImages::install(httplib::Server &server)
{
    server.Get(R"(/v1/images/([^/]+))", [this](const httplib::Request &req, httplib::Response &res) {
        const std::string sent = req.get_header_value("X-Figma-Token");
        // The empty-token test is needed on its own: a request without the header reads as an
        // empty string, which would equal an empty m_token.
        if (m_token.empty() || sent != m_token) {
            res.status = 403;
            return res.set_content(R"({"status":403,"err":"Invalid token"})", "application/json");
        }
        const std::string ids = req.get_param_value("ids");
        if (ids.empty()) {
            res.status = 400;
            return res.set_content(R"({"status":400,"err":"No ids given"})", "application/json");
        }
        // The picture host is the one the display reached us by.
        const std::string base = "http://" + req.get_header_value("Host") + kFramePrefix;
        Json images = Json::object();
        std::stringstream list(ids);
        std::string id;
        // Pieces that match neither known id are skipped, so a request for unknown ids alone gets
        // status 200 with an empty images object.
        while (std::getline(list, id, ',')) {
            if (id == "1:2" || id == "1:3") {
                std::string file = id;
                // The colon becomes a dash for the file name: 1:2 gives /figma-frames/1-2.png, the
                // form the second route matches.
                file[1] = '-';
                images[id] = base + file + ".png";
            }
        }
        res.set_content(Json{{"err", nullptr}, {"images", images}}.dump(), "application/json");
    });
    server.Get(R"(/figma-frames/([^/]+)\.png)", [](const httplib::Request &req, httplib::Response &res) {
        if (req.matches[1] == "1-2")
            return res.set_content(framePng(), "image/png");
        res.status = 404;
        res.set_content(req.matches[1] == "1-3" ? kMissingFrameBody : "Not found", "text/plain; charset=utf-8");
    });
}

} // namespace possim
