#include "platform/codec/metadata_xmp.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace codec {

namespace {

// Separates namespace, local name and prefix in the names expat reports; no name holds it.
constexpr char kSeparator = '\x1F';

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One property of the packet as it lies in the bytes: an attribute in a namespace, or an element
// in a namespace.
struct Property {
  std::string ns, name;
  std::string value;   // the decoded value, surrounding white space trimmed
  bool simple = true;  // an attribute, or an element holding only text
  std::size_t begin = 0, end = 0;  // the whole property (an attribute with the space before it)
  std::size_t value_begin = 0, value_end = 0;  // the value's own bytes, trimmed; when simple
};

std::string Trimmed(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && IsXmlSpace(text[a])) ++a;
  while (b > a && IsXmlSpace(text[b - 1])) --b;
  return std::string(text.substr(a, b - a));
}

// Splits a name expat reports ("uri SEP local SEP prefix", "uri SEP local" or "local").
void SplitName(const char* reported, std::string* ns, std::string* local, std::string* prefix) {
  const std::string_view name(reported);
  const std::size_t first = name.find(kSeparator);
  if (first == std::string_view::npos) {
    ns->clear(), prefix->clear();
    *local = std::string(name);
    return;
  }
  *ns = std::string(name.substr(0, first));
  const std::size_t second = name.find(kSeparator, first + 1);
  *local = std::string(name.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
  *prefix = second == std::string_view::npos ? std::string() : std::string(name.substr(second + 1));
}

// Where one attribute of a start tag lies.
struct RawAttribute {
  std::string_view qname;
  std::size_t begin = 0, value_begin = 0, value_end = 0;
};

// The attributes of the well-formed start tag `tag` (from its '<'), positions counted from
// `offset`.
std::vector<RawAttribute> LexStartTag(std::string_view tag, std::size_t offset) {
  std::vector<RawAttribute> attributes;
  std::size_t at = 1;
  while (at < tag.size() && !IsXmlSpace(tag[at]) && tag[at] != '/' && tag[at] != '>') ++at;
  while (at < tag.size()) {
    const std::size_t space = at;
    while (at < tag.size() && IsXmlSpace(tag[at])) ++at;
    if (at >= tag.size() || tag[at] == '/' || tag[at] == '>') break;
    const std::size_t name = at;
    while (at < tag.size() && !IsXmlSpace(tag[at]) && tag[at] != '=') ++at;
    RawAttribute attribute;
    attribute.qname = tag.substr(name, at - name);
    while (at < tag.size() && (IsXmlSpace(tag[at]) || tag[at] == '=')) ++at;
    if (at >= tag.size()) break;
    const char quote = tag[at++];
    const std::size_t value = at;
    while (at < tag.size() && tag[at] != quote) ++at;
    attribute.begin = offset + space;
    attribute.value_begin = offset + value;
    attribute.value_end = offset + at;
    attributes.push_back(attribute);
    ++at;  // past the closing quote
  }
  return attributes;
}

struct OpenElement {
  std::size_t property;  // index in ScanState::properties
  std::size_t content_begin = 0;
  std::string text;
  bool has_child = false;
};

struct ScanState {
  XML_Parser parser = nullptr;
  std::string_view bytes;
  std::vector<Property> properties;
  std::vector<OpenElement> open;
  bool root_closed = false;
  bool refused = false;
};

void OnStart(void* data, const char* name, const char** attributes) {
  auto* state = static_cast<ScanState*>(data);
  const XML_Index index = XML_GetCurrentByteIndex(state->parser);
  const int count = XML_GetCurrentByteCount(state->parser);
  if (index < 0 || count <= 0 || static_cast<std::size_t>(index) + count > state->bytes.size()) {
    state->refused = true;
    XML_StopParser(state->parser, XML_FALSE);
    return;
  }
  const std::size_t begin = static_cast<std::size_t>(index);
  if (!state->open.empty()) state->open.back().has_child = true;

  Property element;
  std::string prefix;
  SplitName(name, &element.ns, &element.name, &prefix);
  element.begin = begin;
  state->properties.push_back(element);
  state->open.push_back({state->properties.size() - 1, begin + static_cast<std::size_t>(count), {}, false});

  // Attributes in a namespace are properties too; their bytes are found in the tag itself.
  const std::vector<RawAttribute> raw = LexStartTag(state->bytes.substr(begin, static_cast<std::size_t>(count)), begin);
  for (const char** a = attributes; a[0] != nullptr; a += 2) {
    Property attribute;
    SplitName(a[0], &attribute.ns, &attribute.name, &prefix);
    if (attribute.ns.empty()) continue;
    const std::string qname = prefix + ":" + attribute.name;
    const auto found = std::find_if(raw.begin(), raw.end(), [&](const RawAttribute& r) { return r.qname == qname; });
    if (found == raw.end()) continue;
    attribute.value = Trimmed(a[1]);
    attribute.begin = found->begin;
    attribute.end = found->value_end + 1;
    attribute.value_begin = found->value_begin;
    attribute.value_end = found->value_end;
    state->properties.push_back(attribute);
  }
}

void OnEnd(void* data, const char*) {
  auto* state = static_cast<ScanState*>(data);
  if (state->open.empty()) return;
  const OpenElement element = std::move(state->open.back());
  state->open.pop_back();
  if (state->open.empty()) state->root_closed = true;
  Property& property = state->properties[element.property];
  const XML_Index index = XML_GetCurrentByteIndex(state->parser);
  const int count = XML_GetCurrentByteCount(state->parser);
  // An empty-element tag (<a/>) ends where it starts: nothing lies inside it.
  const std::size_t content_end = count > 0 ? static_cast<std::size_t>(index) : element.content_begin;
  property.end = count > 0 ? static_cast<std::size_t>(index) + static_cast<std::size_t>(count) : element.content_begin;
  property.simple = !element.has_child && count > 0;
  if (!property.simple) return;
  property.value = Trimmed(element.text);
  std::size_t a = element.content_begin, b = content_end;
  while (a < b && IsXmlSpace(state->bytes[a])) ++a;
  while (b > a && IsXmlSpace(state->bytes[b - 1])) --b;
  property.value_begin = a;
  property.value_end = b;
}

void OnText(void* data, const char* text, int length) {
  auto* state = static_cast<ScanState*>(data);
  if (!state->open.empty()) state->open.back().text.append(text, static_cast<std::size_t>(length));
}

// A document type could declare entities that expand without end; XMP never has one.
void OnDoctype(void* data, const char*, const char*, const char*, int) {
  auto* state = static_cast<ScanState*>(data);
  state->refused = true;
  XML_StopParser(state->parser, XML_FALSE);
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Every property of the packet in document order. False when the packet is no well-formed XML;
// bytes after the root element (padding, a writer's trailing zeros) do not count.
bool ScanXmp(const std::vector<std::uint8_t>& xmp, std::vector<Property>* properties) {
  if (xmp.empty() || xmp.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreateNS("UTF-8", kSeparator));
  if (!parser) return false;
  ScanState state;
  state.parser = parser.get();
  state.bytes = std::string_view(reinterpret_cast<const char*>(xmp.data()), xmp.size());
  XML_SetUserData(parser.get(), &state);
  XML_SetReturnNSTriplet(parser.get(), 1);
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser.get(), OnText);
  XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);
  const XML_Status status =
      XML_Parse(parser.get(), state.bytes.data(), static_cast<int>(state.bytes.size()), XML_TRUE);
  if (state.refused || (status != XML_STATUS_OK && !state.root_closed)) return false;
  *properties = std::move(state.properties);
  return true;
}

struct Edit {
  std::size_t begin, end;
  std::string replacement;
};

// Applies non-overlapping edits, in any order.
void Apply(std::vector<Edit> edits, std::vector<std::uint8_t>* xmp) {
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    xmp->erase(xmp->begin() + static_cast<std::ptrdiff_t>(edit->begin), xmp->begin() + static_cast<std::ptrdiff_t>(edit->end));
    xmp->insert(xmp->begin() + static_cast<std::ptrdiff_t>(edit->begin), edit->replacement.begin(), edit->replacement.end());
  }
}

bool Is(const Property& p, const char* ns, const char* name) { return p.ns == ns && p.name == name; }

// Exchanges the values of the first simple properties named `a` and `b`.
void SwapValues(const std::vector<Property>& properties, const char* ns, const char* a, const char* b,
                std::vector<Edit>* edits) {
  const Property* first = nullptr;
  const Property* second = nullptr;
  for (const Property& p : properties) {
    if (!p.simple) continue;
    if (first == nullptr && Is(p, ns, a)) first = &p;
    if (second == nullptr && Is(p, ns, b)) second = &p;
  }
  if (first == nullptr || second == nullptr) return;
  edits->push_back({first->value_begin, first->value_end, second->value});
  edits->push_back({second->value_begin, second->value_end, first->value});
}

bool IsLocation(const Property& p) {
  if (p.ns == kXmpExifNamespace) return p.name.compare(0, 3, "GPS") == 0;
  if (p.ns == kXmpPhotoshopNamespace) return p.name == "City" || p.name == "State" || p.name == "Country";
  if (p.ns == kXmpIptcCoreNamespace) return p.name == "Location" || p.name == "CountryCode";
  // The IPTC extension's structures of where the picture was taken and what place it shows
  // hold the same city, region, country and coordinates again.
  return Is(p, kXmpIptcExtNamespace, "LocationCreated") || Is(p, kXmpIptcExtNamespace, "LocationShown");
}

}  // namespace

bool SetXmpOrientation(std::vector<std::uint8_t>* xmp, int value) {
  if (value < 1 || value > 8) return false;
  std::vector<Property> properties;
  if (!ScanXmp(*xmp, &properties)) return false;
  std::vector<Edit> edits;
  for (const Property& p : properties) {
    if (!Is(p, kXmpTiffNamespace, "Orientation") || !p.simple) continue;
    if (p.value.size() != 1 || p.value[0] < '1' || p.value[0] > '8') continue;
    edits.push_back({p.value_begin, p.value_end, std::string(1, static_cast<char>('0' + value))});
  }
  const bool found = !edits.empty();
  Apply(std::move(edits), xmp);
  return found;
}

void SwapXmpPixelDimensions(std::vector<std::uint8_t>* xmp) {
  std::vector<Property> properties;
  if (!ScanXmp(*xmp, &properties)) return;
  std::vector<Edit> edits;
  SwapValues(properties, kXmpExifNamespace, "PixelXDimension", "PixelYDimension", &edits);
  SwapValues(properties, kXmpTiffNamespace, "ImageWidth", "ImageLength", &edits);
  Apply(std::move(edits), xmp);
}

void RemoveXmpLocation(std::vector<std::uint8_t>* xmp) {
  if (xmp->empty()) return;
  std::vector<Property> properties;
  if (!ScanXmp(*xmp, &properties)) {
    xmp->clear();
    return;
  }
  // In the order of their first bytes an element comes before its attributes and everything
  // inside it, so a removed element takes them along and they are passed over.
  std::stable_sort(properties.begin(), properties.end(),
                   [](const Property& a, const Property& b) { return a.begin < b.begin; });
  std::vector<Edit> edits;
  std::size_t removed_to = 0;
  for (const Property& p : properties) {
    if (p.begin < removed_to || !IsLocation(p)) continue;
    edits.push_back({p.begin, p.end, {}});
    removed_to = p.end;
  }
  Apply(std::move(edits), xmp);
}

}  // namespace codec
