// Textures decoded ahead, on a thread of their own, while start-up is busy with something that
// does not need them yet (the window and its OpenGL context take most of start-up).
#pragma once

#include "TextureImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One image to decode ahead: the file, and whether its texture is mipmapped (2D) or not (1D).
struct TextureRequest {
    std::string path;
    bool mipmapped = true;
};

// Starts decoding the images, in the order given, which must be the order the game then loads
// them in. An image is decoded ahead only as far as nothing about it depends on OpenGL: the size
// check against the context's largest texture is the one thing the preload cannot know, so it
// checks against the least every context takes, and at the first image that fails that check it
// stops (that image and all after it are decoded at their upload, as without a preload).
// `decodedSoFar` is what the textures' budget has used before the first of them.
// Starting a preload while one is still held drops the old one first.
void startTexturePreload(std::vector<TextureRequest> requests, std::uint64_t decodedSoFar);

// The image decoded ahead for the texture being loaded, once it is ready, when it is the next one
// the preload made, with the same mipmapping and the same budget already used; nothing otherwise.
// Anything else ends the preload (after its thread has finished, for the image library serves one
// thread at a time): from then on every image is decoded at its upload.
std::optional<TextureImage> takePreloadedTexture(const std::string& path, bool mipmapped, std::uint64_t decodedSoFar);

// Ends the preload, waiting for its thread, and drops whatever it has not handed over.
void dropTexturePreload();
