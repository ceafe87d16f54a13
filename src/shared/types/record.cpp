/*
 * Keeps the JSON keys a record does not recognise, finds fields by name and turns doubles into
 * JSON numbers. The unknown keys sit in a shared object that is replaced by a changed copy and not
 * edited in place, so records sharing it do not see each other's changes.
 */
#include "shared/types/record.h"

#include "shared/types/record_io.h"

#include <algorithm>

namespace zantu {

// The pointer leads into the shared object, so a later change to these keys can leave it dangling.
const Json* UnknownKeys::find(std::string_view key) const {
    if (!m_object) {
        return nullptr;
    }
    const auto found = m_object->find(key);
    return found == m_object->end() ? nullptr : &*found;
}

void UnknownKeys::set(const std::string& key, Json value) {
    auto copy = m_object ? std::make_shared<Json>(*m_object) : std::make_shared<Json>(Json::object());
    (*copy)[key] = std::move(value);
    m_object = std::move(copy);
}

void UnknownKeys::erase(const std::string& key) {
    if (!m_object || !m_object->contains(key)) {
        return;
    }
    auto copy = std::make_shared<Json>(*m_object);
    copy->erase(key);
    // An emptied object becomes null, so having no keys has one form and equality can treat null
    // as different from an object.
    m_object = copy->empty() ? nullptr : std::move(copy);
}

void UnknownKeys::merge(Json object) {
    if (!object.is_object() || object.empty()) {
        return;
    }
    if (m_object) {
        auto copy = std::make_shared<Json>(*m_object);
        // Incoming values replace stored ones under the same key.
        copy->update(object);
        m_object = std::move(copy);
    } else {
        m_object = std::make_shared<const Json>(std::move(object));
    }
}

void UnknownKeys::writeInto(Json& object) const {
    if (m_object) {
        object.update(*m_object);
    }
}

bool operator==(const UnknownKeys& a, const UnknownKeys& b) {
    if (a.m_object == b.m_object) {
        return true;
    }
    if (!a.m_object || !b.m_object) {
        return false;
    }
    return *a.m_object == *b.m_object;
}

const FieldInfo* RecordInfo::find(std::string_view name) const {
    const auto found = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == name; });
    return found == fields.end() ? nullptr : &*found;
}

namespace detail {

Json numberToJson(double value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    constexpr double kMaxSafeInteger = 9007199254740991.0;
    // The size limit also keeps the cast to a 64-bit integer in range: 3.0 becomes 3, while 2.5
    // stays a double.
    if (value == std::trunc(value) && std::fabs(value) <= kMaxSafeInteger) {
        if (value == 0.0) {
            return 0; // JSON has no negative zero in the document's writers
        }
        return static_cast<std::int64_t>(value);
    }
    return value;
}

} // namespace detail
} // namespace zantu
