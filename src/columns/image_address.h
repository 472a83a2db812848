#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tabulon {

// "Bildadresse davor": the image server's address put in front of the
// images of a list that have none, so that the shop can fetch them.

// The address as typed, without spaces around it; throws the German message
// when it is empty or no http:// or https:// address.
[[nodiscard]] std::string ImageAddressOf(const QString& field);

// Whether `image` is an address already: it begins with http:// or https://
// (any case).
[[nodiscard]] bool IsWebAddress(std::string_view image) noexcept;

// Whether `cell` holds web addresses listed with commas
// ("https://a/1.jpg,https://a/2.jpg"), not one address.
[[nodiscard]] bool JoinsAddressesByComma(std::string_view cell) noexcept;

// `cell`, a list of images separated by "|" (or by "," when it holds no
// "|"), into `out` as a list separated by "|", the form both importers
// read: each image that is no web address yet becomes `address`, one "/",
// and the image (without spaces around it, a space in it written %20); web
// addresses and empty places stay as they are. A cell that is one web
// address with a comma in it ("https://cdn.de/a,b.jpg") is one image.
void PrefixImageAddress(std::string_view cell, std::string_view address, std::string& out);

} // namespace tabulon
