#include "csv/sheet_xml.h"

#include "csv/sheet_cells.h"
#include "csv/workbook_xml.h"
#include "model/encodings.h"
#include "model/error.h"
#include "model/parallel.h"

#include <QDir>

#include <expat.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tabulon::workbook {

namespace {

// What is unpacked at a time, and the usual size of a stretch of rows.
constexpr std::size_t kBlock = std::size_t{64} << 10;
constexpr std::size_t kStretch = std::size_t{256} << 10;
// The most bytes handed to expat at once (it counts in int).
constexpr std::size_t kFeed = std::size_t{64} << 20;

// Unpacked bytes: a stretch on its way, or what waits to be cut. Its memory
// is not cleared first (it is written at once) and goes back to a pool
// after the stretch is parsed, so that the unpacking thread writes into
// memory it has touched before.
struct Bytes {
    std::unique_ptr<char[]> data;
    std::size_t capacity = 0;
    std::size_t size = 0;

    Bytes() = default;
    // What is moved away leaves no bytes behind, nor a count of them.
    Bytes(Bytes&& other) noexcept
        : data(std::move(other.data)), capacity(std::exchange(other.capacity, 0)),
          size(std::exchange(other.size, 0))
    {
    }
    Bytes& operator=(Bytes&& other) noexcept
    {
        data = std::move(other.data);
        capacity = std::exchange(other.capacity, 0);
        size = std::exchange(other.size, 0);
        return *this;
    }

    [[nodiscard]] std::string_view View() const noexcept { return {data.get(), size}; }
    // Room for `more` bytes after the ones held.
    void Reserve(std::size_t more)
    {
        if (size + more > capacity) {
            const std::size_t grown = std::max(capacity * 2, size + more);
            auto bigger = std::make_unique_for_overwrite<char[]>(grown);
            if (size > 0) {
                std::memcpy(bigger.get(), data.get(), size);
            }
            data = std::move(bigger);
            capacity = grown;
        }
    }
};

XML_Parser Parser(void* parser)
{
    return static_cast<XML_Parser>(parser);
}

// A comment, CDATA section, processing instruction or document type in
// `text`: "<!" or "<?". Searched by the rarer second character.
bool HoldsMarkupDeclaration(std::string_view text)
{
    for (const char mark : {'!', '?'}) {
        const char* at = text.data();
        const char* const end = text.data() + text.size();
        while ((at = static_cast<const char*>(std::memchr(at, mark, end - at))) != nullptr) {
            if (at > text.data() && at[-1] == '<') {
                return true;
            }
            ++at;
        }
    }
    return false;
}

// Whether every "&" in `text` begins a reference XML knows without a
// document type ("&amp;", "&#246;"): pugixml keeps any other as it stands,
// where expat (and the XML rules) refuse it.
bool KnownReferencesOnly(std::string_view text)
{
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while ((at = static_cast<const char*>(std::memchr(at, '&', end - at))) != nullptr) {
        const std::string_view rest(at + 1, static_cast<std::size_t>(end - at - 1));
        std::size_t length = 0;
        for (const std::string_view name : {"amp;", "lt;", "gt;", "quot;", "apos;"}) {
            if (rest.starts_with(name)) {
                length = name.size();
            }
        }
        if (length == 0 && rest.starts_with('#')) {
            const bool hex = rest.size() > 1 && rest[1] == 'x';
            std::size_t k = hex ? 2 : 1;
            const std::size_t first = k;
            while (k < rest.size() &&
                   (std::isdigit(static_cast<unsigned char>(rest[k])) ||
                    (hex && std::isxdigit(static_cast<unsigned char>(rest[k]))))) {
                ++k;
            }
            length = k > first && k < rest.size() && rest[k] == ';' ? k + 1 : 0;
        }
        if (length == 0) {
            return false;
        }
        at += 1 + length;
    }
    return true;
}

// Where the first row that begins at `from` or later begins; npos when
// none does (yet).
std::size_t RowStartFrom(std::string_view text, std::size_t from, std::string_view rowTag)
{
    for (std::size_t at = from; (at = text.find(rowTag, at)) != std::string_view::npos; ++at) {
        const std::size_t after = at + rowTag.size();
        if (after >= text.size()) {
            break;
        }
        const char next = text[after];
        if (next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '>' ||
            next == '/') {
            return at;
        }
    }
    return std::string_view::npos;
}

// Tells `events` of the elements and texts below `root`, in document
// order (without recursion: a stretch may nest deep).
void Walk(const pugi::xml_node& root, XmlEvents& events)
{
    std::vector<const char*> attributes;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            attributes.clear();
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                attributes.push_back(a.name());
                attributes.push_back(a.value());
            }
            attributes.push_back(nullptr);
            events.Start(node.name(), attributes.data());
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            events.End(node.name());
        } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            events.Text(node.value());
        }
        while (!node.next_sibling()) {
            node = node.parent();
            if (node == root) {
                return;
            }
            events.End(node.name());
        }
        node = node.next_sibling();
    }
}

// Passes over an element named `name` in `text`, from its start tag at
// `from`, without reading it: its nested elements of the same name are
// counted, comments, CDATA and processing instructions passed whole (what
// they hold counts for nothing), the quotes of attributes minded. Returns
// where the element ends (after its end tag); npos when `text` ends first,
// with `from` where to go on once more bytes came after it and `depth` the
// elements of the name open there. What is not the name's is not looked at
// (nor checked: a part passed over is not read).
std::size_t PassElement(std::string_view text, std::size_t& from, std::string_view name, int& depth)
{
    const auto delimiter = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/';
    };
    std::size_t at = from;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        from = at; // an unfinished construct is looked at again from here
        const std::string_view rest = text.substr(at);
        const auto skipTo = [&](std::size_t open, std::string_view close) {
            const std::size_t end = text.find(close, at + open);
            return end == std::string_view::npos ? end : end + close.size();
        };
        std::size_t next = at + 1;
        if (rest.size() < name.size() + 10) {
            return std::string_view::npos; // too little to tell
        }
        if (rest[1] != '!' && rest[1] != '?' && rest[1] != '/' && rest[1] != name.front()) {
            at = next; // another element's start tag: most of them
            continue;
        }
        if (rest.starts_with("<!--")) {
            next = skipTo(4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            next = skipTo(9, "]]>");
        } else if (rest.starts_with("<?")) {
            next = skipTo(2, "?>");
        } else if (rest[1] == '/' && rest.substr(2).starts_with(name) &&
                   delimiter(rest[2 + name.size()])) {
            next = skipTo(2, ">");
            if (next != std::string_view::npos && --depth <= 0) {
                from = next;
                return next;
            }
        } else if (rest.substr(1).starts_with(name) && delimiter(rest[1 + name.size()])) {
            // The start tag ends at the first ">" outside quotes.
            char quote = 0;
            std::size_t k = at + 1 + name.size();
            for (; k < text.size() && (quote != 0 || text[k] != '>'); ++k) {
                if (quote == 0 && (text[k] == '"' || text[k] == '\'')) {
                    quote = text[k];
                } else if (text[k] == quote) {
                    quote = 0;
                }
            }
            if (k == text.size()) {
                return std::string_view::npos;
            }
            next = k + 1;
            if (text[k - 1] != '/') {
                ++depth;
            } else if (depth == 0) {
                from = next;
                return next; // <name .../>
            }
        }
        if (next == std::string_view::npos) {
            return next; // the comment goes on after `text`
        }
        at = next;
    }
    from = text.size();
    return std::string_view::npos;
}

// Tells where the first row of the sheet begins, and which elements are
// open around it.
class FirstRowFinder : public XmlEvents {
public:
    explicit FirstRowFinder(const RowReading& reading) : m_reading(reading) {}
    void Start(std::string_view name, const char* const* attributes) override
    {
        if (m_reading.isFirstRow(name, attributes)) {
            at = reader->ByteIndex();
            rowName.assign(name);
            found = true;
            reader->Stop();
            return;
        }
        if (mayPass && m_reading.mayPass && m_reading.mayPass(name, attributes)) {
            at = reader->ByteIndex();
            passName.assign(name);
            passing = true;
            reader->Stop();
            return;
        }
        open.emplace_back(name);
    }
    void End(std::string_view name) override
    {
        if (!open.empty()) {
            open.pop_back();
        }
        if (m_reading.endsRows && m_reading.endsRows(name)) {
            ended = true;
            reader->Stop();
        }
    }
    void Text(std::string_view) override {}

    ExpatReader* reader = nullptr;
    bool mayPass = false; // elements may be passed over (the part is UTF-8)
    bool found = false;
    bool passing = false; // an element to pass over begins at `at`
    std::string passName;
    bool ended = false; // no row can follow
    std::uint64_t at = 0;
    std::string rowName;
    std::vector<std::string> open; // the elements around the first row

private:
    const RowReading& m_reading;
};

// The stretches cut off the part: parsed on the cores, delivered in order by
// a thread of their own. The first failure in the order of the sheet stops
// everything and is thrown again by Add or Finish. A stretch that pugixml
// cannot read on its own (it ends an element the rows lie in: a group of
// rows, the table) stops the delivery there; its bytes and those of every
// stretch after it are handed back to be read in one.
class Stretches {
public:
    Stretches(const RowReading& reading, const QString& archive, const QString& part)
        : m_reading(reading), m_archive(archive), m_part(part),
          m_workers(std::clamp(CoreCount(), 1, reading.parsers > 0 ? reading.parsers : 16)),
          m_maxInFlight(8 * m_workers + 2)
    {
    }
    ~Stretches() { Stop(); }
    Stretches(const Stretches&) = delete;
    Stretches& operator=(const Stretches&) = delete;

    // Empty bytes of the usual size, from the pool when it has some.
    Bytes Take()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_pool.empty()) {
                Bytes bytes = std::move(m_pool.back());
                m_pool.pop_back();
                bytes.size = 0;
                return bytes;
            }
        }
        Bytes bytes;
        bytes.Reserve(kUsualSize);
        return bytes;
    }

    void Add(Bytes text)
    {
        if (m_threads.empty()) {
            for (int i = 0; i < m_workers; ++i) {
                m_threads.emplace_back([this] { Parse(); });
            }
            m_threads.emplace_back([this] { Deliver(); });
        }
        {
            std::unique_lock lock(m_mutex);
            m_room.wait(lock, [this] {
                return m_stop || m_unclean ||
                       m_jobs.size() - m_delivered < static_cast<std::size_t>(m_maxInFlight);
            });
            if (m_failure) {
                std::rethrow_exception(m_failure);
            }
            m_jobs.push_back(std::make_unique<Job>());
            m_jobs.back()->text = std::move(text);
        }
        m_toParse.notify_one();
    }

    [[nodiscard]] bool Failed() const noexcept { return m_failed.load(std::memory_order_relaxed); }
    // Whether a stretch could not be read on its own.
    [[nodiscard]] bool Unclean() const noexcept
    {
        return m_uncleanSeen.load(std::memory_order_relaxed);
    }

    // Waits until every stretch is delivered, up to one that could not be
    // read on its own; gives back the bytes of that one and of all after it,
    // in order. Throws the first failure.
    std::vector<Bytes> Finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_noMore = true;
        }
        m_toParse.notify_all();
        m_toDeliver.notify_all();
        Join();
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
        std::vector<Bytes> rest;
        for (std::size_t i = m_delivered; i < m_jobs.size(); ++i) {
            rest.push_back(std::move(m_jobs[i]->text));
        }
        m_jobs.clear();
        m_delivered = 0;
        m_parsing = 0;
        m_readWell = 0;
        return rest;
    }

    void Stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_toParse.notify_all();
        m_toDeliver.notify_all();
        m_room.notify_all();
        Join();
    }

private:
    static constexpr std::size_t kUsualSize = kStretch + 2 * kBlock;

    struct Job {
        Bytes text; // kept until delivered, to be read again if need be
        std::unique_ptr<RowStretch> stretch;
        std::exception_ptr failure;
        bool unclean = false;
        bool parsed = false;
    };

    void Join()
    {
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        m_threads.clear();
    }

    void Parse()
    {
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_toParse.wait(lock, [this] {
                    return m_stop || m_unclean || m_noMore || m_parsing < m_jobs.size();
                });
                if (m_stop || m_unclean || m_parsing == m_jobs.size()) {
                    return;
                }
                job = m_jobs[m_parsing++].get();
            }
            try {
                job->stretch = m_reading.newStretch(false);
                // pugixml reads a stretch in place, several times as fast
                // as expat: the stretches are what the cores spend their
                // time on. In place means on a copy: the bytes may have to
                // be read again.
                // Broken UTF-8 and unknown references, which pugixml lets
                // through, go to expat, which refuses them as it would
                // anywhere else in the part.
                const std::string_view text = job->text.View();
                if (ValidUtf8Prefix(text) != text.size() || !KnownReferencesOnly(text)) {
                    job->unclean = true;
                } else {
                    Bytes copy = TakeCopy(job->text);
                    pugi::xml_document document;
                    const pugi::xml_parse_result result = document.load_buffer_inplace(
                        copy.data.get(), copy.size,
                        pugi::parse_fragment | pugi::parse_ws_pcdata | pugi::parse_escapes |
                            pugi::parse_eol | pugi::parse_wconv_attribute,
                        pugi::encoding_utf8);
                    if (result) {
                        Walk(document, *job->stretch);
                    } else {
                        job->unclean = true;
                    }
                    Recycle(std::move(copy));
                }
            } catch (...) {
                job->failure = std::current_exception();
            }
            bool next = false;
            std::vector<Bytes> spent;
            {
                const std::lock_guard lock(m_mutex);
                job->parsed = true;
                next = m_delivered < m_jobs.size() && m_jobs[m_delivered].get() == job;
                // A stretch read well, after stretches all read well, will
                // not be read again: its bytes go back to the pool.
                for (; m_readWell < m_jobs.size() && m_jobs[m_readWell] &&
                       m_jobs[m_readWell]->parsed && !m_jobs[m_readWell]->unclean &&
                       !m_jobs[m_readWell]->failure;
                     ++m_readWell) {
                    spent.push_back(std::move(m_jobs[m_readWell]->text));
                }
            }
            for (Bytes& bytes : spent) {
                Recycle(std::move(bytes));
            }
            if (next) {
                m_toDeliver.notify_one();
            }
        }
    }

    Bytes TakeCopy(const Bytes& text)
    {
        Bytes copy = Take();
        copy.Reserve(text.size);
        std::memcpy(copy.data.get(), text.data.get(), text.size);
        copy.size = text.size;
        return copy;
    }

    void Recycle(Bytes bytes)
    {
        const std::lock_guard lock(m_mutex);
        if (bytes.capacity == kUsualSize &&
            m_pool.size() < static_cast<std::size_t>(m_maxInFlight + m_workers)) {
            m_pool.push_back(std::move(bytes));
        }
    }

    void Deliver()
    {
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_toDeliver.wait(lock, [this] {
                    return m_stop || (m_delivered < m_jobs.size() && m_jobs[m_delivered]->parsed) ||
                           (m_noMore && m_delivered == m_jobs.size());
                });
                if (m_stop || m_delivered == m_jobs.size()) {
                    return;
                }
                job = m_jobs[m_delivered].get();
                if (job->unclean && !job->failure) {
                    m_unclean = true;
                    m_uncleanSeen = true;
                    m_room.notify_all();
                    m_toParse.notify_all();
                    return;
                }
            }
            std::exception_ptr failure = job->failure;
            if (!failure) {
                try {
                    job->stretch->Deliver();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            job->stretch.reset();
            Bytes spent;
            {
                const std::lock_guard lock(m_mutex);
                spent = std::move(job->text); // unless the parsers took it back already
                ++m_delivered;
                if (failure) {
                    m_failure = failure;
                    m_failed = true;
                    m_stop = true;
                }
            }
            Recycle(std::move(spent));
            m_room.notify_one();
            if (failure) {
                m_toParse.notify_all();
            }
        }
    }

    const RowReading& m_reading;
    const QString m_archive;
    const QString m_part;
    const int m_workers;
    const int m_maxInFlight;
    std::mutex m_mutex;
    std::condition_variable m_toParse;       // a job waits to be parsed
    std::condition_variable m_toDeliver;     // the next job in order is parsed
    std::condition_variable m_room;          // fewer jobs than the most in flight
    std::deque<std::unique_ptr<Job>> m_jobs; // delivered ones are spent
    std::size_t m_parsing = 0;               // the next job to parse
    std::size_t m_delivered = 0;             // jobs delivered
    std::size_t m_readWell = 0;              // jobs parsed well, all of them up to here
    bool m_noMore = false;
    bool m_stop = false;
    bool m_unclean = false; // the next job to deliver could not be read alone
    std::atomic<bool> m_uncleanSeen = false;
    std::atomic<bool> m_failed = false;
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads;
    std::vector<Bytes> m_pool;
};

} // namespace

std::string_view LocalPart(std::string_view name) noexcept
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const char* AttributeNamed(const char* const* attributes, std::string_view local) noexcept
{
    for (; attributes[0] != nullptr; attributes += 2) {
        if (LocalPart(attributes[0]) == local) {
            return attributes[1];
        }
    }
    return nullptr;
}

std::optional<qint64> AttributeNumber(const char* text)
{
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string_view view(text);
    while (!view.empty() && std::strchr(" \t\r\n", view.front()) != nullptr) {
        view.remove_prefix(1);
    }
    while (!view.empty() && std::strchr(" \t\r\n", view.back()) != nullptr) {
        view.remove_suffix(1);
    }
    if (view.starts_with('+')) {
        view.remove_prefix(1);
    }
    qint64 value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (view.empty() || error != std::errc() || end != view.data() + view.size()) {
        return std::nullopt;
    }
    return value;
}

struct ExpatReader::Callbacks {
    template <class Call> static void Guarded(void* data, Call&& call)
    {
        auto* self = static_cast<ExpatReader*>(data);
        if (self->m_stopped || self->m_muted) {
            return;
        }
        try {
            call(*self);
        } catch (...) {
            self->m_failure = std::current_exception();
            self->Stop();
        }
    }
    static void XMLCALL Start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        Guarded(data, [&](ExpatReader& self) { self.m_events.Start(name, attributes); });
    }
    static void XMLCALL End(void* data, const XML_Char* name)
    {
        Guarded(data, [&](ExpatReader& self) { self.m_events.End(name); });
    }
    static void XMLCALL Text(void* data, const XML_Char* text, int length)
    {
        Guarded(data, [&](ExpatReader& self) {
            self.m_events.Text(std::string_view(text, static_cast<std::size_t>(length)));
        });
    }
    static void XMLCALL Declaration(void* data, const XML_Char*, const XML_Char* encoding, int)
    {
        auto* self = static_cast<ExpatReader*>(data);
        self->m_otherEncoding = encoding != nullptr &&
                                QByteArrayView(encoding).compare("UTF-8", Qt::CaseInsensitive) != 0;
    }
    static void XMLCALL Doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        Guarded(data, [](ExpatReader& self) {
            throw Error(
                u"Datei %1 enthält in \"%2\" eine Dokumenttypdefinition (DTD). Arbeitsmappen von Excel und LibreOffice haben keine; die Datei wird nicht geladen."_s
                    .arg(QDir::toNativeSeparators(self.m_archive), self.m_part));
        });
    }
};

ExpatReader::ExpatReader(XmlEvents& events, const QString& archive, const QString& part,
                         const char* encoding)
    : m_events(events), m_archive(archive), m_part(part), m_parser(XML_ParserCreate(encoding))
{
    if (m_parser == nullptr) {
        throw std::bad_alloc();
    }
    XML_SetUserData(Parser(m_parser), this);
    XML_SetElementHandler(Parser(m_parser), &Callbacks::Start, &Callbacks::End);
    XML_SetCharacterDataHandler(Parser(m_parser), &Callbacks::Text);
    XML_SetXmlDeclHandler(Parser(m_parser), &Callbacks::Declaration);
    XML_SetStartDoctypeDeclHandler(Parser(m_parser), &Callbacks::Doctype);
}

ExpatReader::~ExpatReader()
{
    XML_ParserFree(Parser(m_parser));
}

void ExpatReader::Feed(std::string_view bytes, bool last)
{
    do {
        if (m_stopped) {
            break;
        }
        const std::size_t size = std::min(bytes.size(), kFeed);
        const bool final = last && size == bytes.size();
        const XML_Status status = XML_Parse(Parser(m_parser), bytes.data(), static_cast<int>(size),
                                            final ? XML_TRUE : XML_FALSE);
        bytes.remove_prefix(size);
        if (m_failure) {
            std::rethrow_exception(std::exchange(m_failure, nullptr));
        }
        if (status == XML_STATUS_ERROR && !m_stopped) {
            throw BrokenXmlError(m_archive, m_part);
        }
    } while (!bytes.empty());
}

void ExpatReader::Stop()
{
    if (!m_stopped) {
        m_stopped = true;
        XML_StopParser(Parser(m_parser), XML_FALSE);
    }
}

std::uint64_t ExpatReader::ByteIndex() const
{
    return static_cast<std::uint64_t>(
        std::max<XML_Index>(XML_GetCurrentByteIndex(Parser(m_parser)), 0));
}

namespace {

// Reads the entry until its end or until `stopped` says so.
void ReadPartUntil(ZipArchive& archive, const ZipEntry& entry, ExpatReader& reader)
{
    archive.Open(entry);
    try {
        std::vector<char> block(kBlock);
        for (;;) {
            const std::size_t got = archive.Read(block.data(), block.size());
            reader.Feed(std::string_view(block.data(), got), got == 0);
            if (got == 0 || reader.Stopped()) {
                break;
            }
        }
    } catch (...) {
        archive.Close(false);
        throw;
    }
    archive.Close(!reader.Stopped());
}

class StartTags : public XmlEvents {
public:
    explicit StartTags(const std::function<bool(std::string_view, const char* const*)>& onStart)
        : m_onStart(onStart)
    {
    }
    void Start(std::string_view name, const char* const* attributes) override
    {
        if (!m_onStart(LocalPart(name), attributes)) {
            reader->Stop();
        }
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}

    ExpatReader* reader = nullptr;

private:
    const std::function<bool(std::string_view, const char* const*)>& m_onStart;
};

} // namespace

void ReadXmlPart(ZipArchive& archive, const ZipEntry& entry, XmlEvents& events)
{
    ExpatReader reader(events, archive.Name(), entry.name);
    ReadPartUntil(archive, entry, reader);
}

void ForEachStartTag(
    ZipArchive& archive, const ZipEntry& entry,
    const std::function<bool(std::string_view local, const char* const* attributes)>& onStart)
{
    StartTags tags(onStart);
    ExpatReader reader(tags, archive.Name(), entry.name);
    tags.reader = &reader;
    ReadPartUntil(archive, entry, reader);
}

bool ReadRowsSideBySide(ZipArchive& archive, const ZipEntry& entry, const RowReading& reading,
                        const ImportOptions& options)
{
    FirstRowFinder finder(reading);
    auto findReader = std::make_unique<ExpatReader>(finder, archive.Name(), entry.name);
    finder.reader = findReader.get();
    // The finder's reader after an element passed over is fed the elements
    // open around it first: where its bytes lie in the part.
    std::uint64_t findOrigin = 0;
    std::uint64_t findHead = 0;
    const auto inPart = [&](std::uint64_t index) {
        return findOrigin + (index >= findHead ? index - findHead : 0);
    };
    bool passing = false; // over an element
    std::size_t passFrom = 0;
    int passDepth = 0;
    Stretches stretches(reading, archive.Name(), entry.name);
    const std::size_t stretchBytes = options.stretchBytes > 0 ? options.stretchBytes : kStretch;
    Bytes pending;          // unpacked, not yet cut off or read
    std::uint64_t base = 0; // where in the part `pending` begins
    std::string head;       // what the last stretch reads first
    std::string rowTag;     // "<row"
    enum class Stage { Head, Cutting, Rest, NoRows } stage = Stage::Head;
    bool utf8 = true;
    // The stretch that reads what is left after the cutting; it reads as the
    // part is unpacked once nothing more is cut.
    std::unique_ptr<RowStretch> last;
    std::unique_ptr<ExpatReader> lastReader;
    bool ended = false; // the last stretch is Done: the rest is not read
    bool atEnd = false; // the part is read to its end
    const auto readRest = [&](std::string_view bytes, bool final) {
        if (!last) {
            last = reading.newStretch(!utf8);
            lastReader = std::make_unique<ExpatReader>(*last, archive.Name(), entry.name);
            // The elements open around the first row are no news to it; the
            // part's own beginning (in another encoding) is.
            lastReader->Mute(utf8);
            lastReader->Feed(head);
            lastReader->Mute(false);
            head = std::string();
        }
        lastReader->Feed(bytes, final);
        ended = last->Done();
    };
    // The stretches delivered; those that could not be read on their own,
    // and all after them, read by the last stretch.
    const auto readUndelivered = [&] {
        for (const Bytes& bytes : stretches.Finish()) {
            readRest(bytes.View(), false);
            last->Deliver();
        }
    };
    std::uint64_t done = 0;
    archive.Open(entry);
    try {
        pending.Reserve(kStretch + 2 * kBlock);
        for (;;) {
            pending.Reserve(kBlock);
            const std::size_t before = pending.size;
            const std::size_t got = archive.Read(pending.data.get() + before, kBlock);
            pending.size += got;
            done += got;
            atEnd = got == 0;
            if (stage == Stage::Head) {
                std::size_t from = before;
                if (base == 0 && before == 0) {
                    // Stretches are parsed as UTF-8: the XML declaration,
                    // read first, says whether the part is.
                    const std::string_view first = pending.View();
                    const std::size_t declared = first.find('>');
                    from = declared == std::string_view::npos ? first.size() : declared + 1;
                    findReader->Feed(first.substr(0, from), got == 0 && from == first.size());
                    utf8 = !findReader->OtherEncoding() && !first.starts_with("\xFE\xFF") &&
                           !first.starts_with("\xFF\xFE");
                    finder.mayPass = utf8;
                }
                if (!passing) {
                    findReader->Feed(pending.View().substr(from), got == 0);
                }
                // The elements open around the finder, as a document of their
                // own: what a reader after them is fed first.
                const auto openHead = [&] {
                    std::string open = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
                    for (const std::string& name : finder.open) {
                        open += '<' + name + '>';
                    }
                    return open;
                };
                const auto drop = [&](std::size_t count) {
                    std::memmove(pending.data.get(), pending.data.get() + count,
                                 pending.size - count);
                    pending.size -= count;
                    base += count;
                };
                for (;;) {
                    if (finder.passing) {
                        finder.passing = false;
                        drop(static_cast<std::size_t>(
                            std::clamp<std::uint64_t>(inPart(finder.at), base,
                                                      base + pending.size) -
                            base));
                        passing = true;
                        passFrom = 0;
                        passDepth = 0;
                    }
                    if (!passing) {
                        break;
                    }
                    const std::size_t end =
                        PassElement(pending.View(), passFrom, finder.passName, passDepth);
                    if (end == std::string_view::npos) {
                        if (got == 0) {
                            throw BrokenXmlError(archive.Name(), entry.name);
                        }
                        drop(passFrom); // passed over already
                        passFrom = 0;
                        break;
                    }
                    drop(end);
                    passing = false;
                    if (reading.endsRows && reading.endsRows(finder.passName)) {
                        finder.ended = true;
                        break;
                    }
                    // A new reader goes on after the element.
                    const std::string open = openHead();
                    findReader = std::make_unique<ExpatReader>(finder, archive.Name(), entry.name);
                    finder.reader = findReader.get();
                    findOrigin = base;
                    findHead = open.size();
                    findReader->Mute(true);
                    findReader->Feed(open);
                    findReader->Mute(false);
                    findReader->Feed(pending.View(), got == 0);
                }
                if (finder.found) {
                    const auto at = static_cast<std::size_t>(
                        std::clamp<std::uint64_t>(inPart(finder.at), base, base + pending.size) -
                        base);
                    if (utf8) {
                        // What stands before the first row was read whole by
                        // the finder; the last stretch begins as the rows do,
                        // inside the elements open there.
                        head = openHead();
                    } else {
                        head.append(pending.View().substr(0, at));
                    }
                    drop(at);
                    rowTag = '<' + finder.rowName;
                    stage = utf8 ? Stage::Cutting : Stage::Rest;
                } else if (finder.ended || (got == 0 && !passing)) {
                    stage = Stage::NoRows;
                } else if (passing) {
                    // What is passed over waits in `pending` until its end.
                } else if (utf8) {
                    // Read by the finder, not needed again; but a tag it has
                    // not finished may be one to pass over from its "<".
                    const std::size_t tag = pending.View().rfind('<');
                    drop(tag == std::string_view::npos ? pending.size : tag);
                } else {
                    head.append(pending.View());
                    base += pending.size;
                    pending.size = 0;
                }
            }
            if (stage == Stage::Cutting && stretches.Unclean()) {
                stage = Stage::Rest;
            }
            while (stage == Stage::Cutting && pending.size > stretchBytes) {
                const std::size_t cut = RowStartFrom(pending.View(), stretchBytes, rowTag);
                if (cut == std::string_view::npos) {
                    break;
                }
                if (HoldsMarkupDeclaration(pending.View().substr(0, cut))) {
                    stage = Stage::Rest; // the rest is read in one
                    break;
                }
                Bytes next = stretches.Take();
                next.Reserve(pending.size - cut);
                std::memcpy(next.data.get(), pending.data.get() + cut, pending.size - cut);
                next.size = pending.size - cut;
                pending.size = cut;
                base += cut;
                stretches.Add(std::move(pending));
                pending = std::move(next);
            }
            if (stage == Stage::Rest) {
                if (!last) {
                    // Nothing is cut any more: the stretches go to the table
                    // before what the last one reads, as it reads.
                    readUndelivered();
                }
                readRest(pending.View(), got == 0);
                base += pending.size;
                pending.size = 0;
                last->Deliver();
            }
            if (stretches.Failed()) {
                break; // Finish throws it
            }
            if (!AskProgress(options, done, entry.size)) {
                stretches.Stop();
                archive.Close(false);
                return false;
            }
            if (got == 0 || ended || stage == Stage::NoRows) {
                break;
            }
        }
        if (stage == Stage::Cutting && !stretches.Failed()) {
            readUndelivered();
            readRest(pending.View(), true);
            pending = Bytes();
        }
    } catch (...) {
        stretches.Stop();
        archive.Close(false);
        throw;
    }
    // A sheet that ends early leaves the rest of the part unread (and its
    // checksum unchecked).
    archive.Close(atEnd && !ended && !stretches.Failed());
    stretches.Finish();
    if (last) {
        last->Deliver();
    }
    return true;
}

void AppendExcelText(std::string_view text, std::string& out)
{
    if (text.find("_x") == std::string_view::npos) {
        out.append(text);
        return;
    }
    AppendWorkbookText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), out);
}

} // namespace tabulon::workbook
