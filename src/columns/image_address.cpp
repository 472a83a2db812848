#include "columns/image_address.h"

#include "model/ascii_text.h"
#include "model/error.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

void AppendImage(std::string_view image, std::string_view address, std::string& out)
{
    std::string_view name = TrimmedSpaces(image);
    if (name.empty() || IsWebAddress(name)) {
        out.append(image);
        return;
    }
    while (!name.empty() && name.front() == '/') {
        name.remove_prefix(1);
    }
    out.append(address);
    out.push_back('/');
    for (const char ch : name) {
        if (ch == ' ') {
            out.append("%20");
        } else {
            out.push_back(ch);
        }
    }
}

} // namespace

std::string ImageAddressOf(const QString& field)
{
    std::string address = field.trimmed().toStdString();
    while (!address.empty() && address.back() == '/') {
        address.pop_back();
    }
    const std::size_t scheme = address.find("://");
    if (!IsWebAddress(address) || address.size() <= scheme + 3) {
        throw Error(u"\"Adresse\": ''%1'' ist keine Adresse eines Bildservers; sie beginnt mit "
                    "http:// oder https://, z. B. https://bilder.lieferant.de/"_s.arg(field));
    }
    if (address.find_first_of(" \t") != std::string::npos) {
        throw Error(u"\"Adresse\": ''%1'' enthält ein Leerzeichen"_s.arg(field));
    }
    // What parts images in a list may not stand in the address put before
    // each: the list would grow by its pieces every time.
    if (const std::size_t at = address.find_first_of("|,"); at != std::string::npos) {
        throw Error(u"\"Adresse\": ''%1'' enthält \"%2\", das Bilder einer Liste trennt; in "
                    "der Adresse steht es nicht"_s.arg(field, QChar::fromLatin1(address[at])));
    }
    if (std::ranges::any_of(address, [](char ch) {
            const auto b = static_cast<unsigned char>(ch);
            return b < 0x20 || b == 0x7F;
        })) {
        throw Error(u"\"Adresse\": ''%1'' enthält ein Steuerzeichen"_s.arg(field));
    }
    return address;
}

bool IsWebAddress(std::string_view image) noexcept
{
    return StartsWithNoCase(image, "http://") || StartsWithNoCase(image, "https://");
}

bool JoinsAddressesByComma(std::string_view cell) noexcept
{
    for (std::size_t comma = cell.find(','); comma != std::string_view::npos;
         comma = cell.find(',', comma + 1)) {
        if (IsWebAddress(TrimmedSpaces(cell.substr(comma + 1)))) {
            return true;
        }
    }
    return false;
}

void PrefixImageAddress(std::string_view cell, std::string_view address, std::string& out)
{
    // A list cleaned for the shop is separated by "|", and a comma in it is
    // part of a name or an address; a list as it came is separated by ",".
    // A single address with a comma in it is one image.
    const bool cleaned = cell.find('|') != std::string_view::npos;
    if (!cleaned && IsWebAddress(TrimmedSpaces(cell)) && !JoinsAddressesByComma(cell)) {
        out.append(cell);
        return;
    }
    const char separator = cleaned ? '|' : ',';
    std::size_t start = 0;
    while (true) {
        const std::size_t end = cell.find(separator, start);
        AppendImage(cell.substr(start, end == std::string_view::npos ? end : end - start), address,
                    out);
        if (end == std::string_view::npos) {
            return;
        }
        out.push_back('|'); // the list as both importers read it
        start = end + 1;
    }
}

} // namespace tabulon
