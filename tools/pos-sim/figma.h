#pragma once

// The design tool's images API as the display's mock-up overlay sees it:
// GET /v1/images/<fileKey>?ids=<nodeId>&format=png with the X-Figma-Token
// header answers {"images": {"<nodeId>": "<picture URL>"}}, the picture URL
// leading to a PNG frame drawn here. Known nodes:
//   "1:2"  a 430 x 932 frame (a phone screen with its bezel, a grid, labels);
//   "1:3"  a frame whose picture download answers 404 with a text body.
// Unknown nodes are left out of "images"; a wrong or missing token is 403.

#include <httplib.h>

#include <string>

namespace possim {

class FigmaImages {
public:
    // An empty token refuses every call.
    explicit FigmaImages(std::string token);

    void install(httplib::Server &server);

    static constexpr int kFrameWidth = 430;
    static constexpr int kFrameHeight = 932;
    static constexpr const char *kMissingFrameBody = "Frame not rendered: 1:3";

    // The frame picture, drawn once.
    static const std::string &framePng();

private:
    std::string m_token;
};

// A PNG file (8-bit RGB, stored deflate blocks) of `rgb` (width * height * 3 bytes).
std::string encodePng(int width, int height, const std::string &rgb);

} // namespace possim
