/*
 * Implements Report. add and push wrap ready-made JSON texts as scalars and append them in call
 * order. write_json prints the tree as compact JSON, while write_text uses flat and inline_text to
 * decide which values fit on one line. Scalars already hold JSON text, so both writers print them
 * unchanged.
 */
#include "host/inspect/record_report.h"

#include "host/common/json_format.h"

// The string is taken as JSON text already and is not quoted here.
Report& Report::add(const std::string& key, std::string json_value) {
    return add(key, scalar(std::move(json_value)));
}
Report& Report::add(const std::string& key, Report value) {
    members_.emplace_back(key, std::move(value));
    return *this;
}
Report& Report::push(Report item) {
    items_.push_back(std::move(item));
    return *this;
}
Report& Report::push(std::string json_value) { return push(scalar(std::move(json_value))); }

void Report::write_json(std::ostream& out) const {
    switch (type_) {
    case kScalar:
        out << scalar_;
        break;
    case kObject:
        out << "{";
        for (size_t i = 0; i < members_.size(); ++i) {
            if (i != 0) out << ",";
            // Keys may come from the module file (its version strings): quoted as JSON text.
            out << json_text(members_[i].first) << ":";
            members_[i].second.write_json(out);
        }
        out << "}";
        break;
    case kArray:
        out << "[";
        for (size_t i = 0; i < items_.size(); ++i) {
            if (i != 0) out << ",";
            items_[i].write_json(out);
        }
        out << "]";
        break;
    }
}

// A scalar is always flat. An object is flat when no member is an object and every array member
// holds only scalars. An array is flat when all its items are scalars. For example, {a:1, b:[1,2]}
// is flat, while {a:{b:1}} is not.
bool Report::flat() const {
    if (type_ == kScalar) return true;
    for (const auto& m : members_)
        if (m.second.type_ == kObject || (m.second.type_ == kArray && !m.second.flat())) return false;
    for (const Report& r : items_)
        if (r.type_ != kScalar) return false;
    return true;
}

// An array prints as "[1, 2]". An object prints as "id=\"0x1\" present=true", with unquoted keys;
// JSON strings keep their quotes. The caller only passes flat values.
std::string Report::inline_text() const {
    if (type_ == kScalar) return scalar_;
    std::string s;
    if (type_ == kArray) {
        s = "[";
        for (size_t i = 0; i < items_.size(); ++i) s += (i ? ", " : "") + items_[i].scalar_;
        return s + "]";
    }
    for (size_t i = 0; i < members_.size(); ++i)
        s += (i ? " " : "") + members_[i].first + "=" + members_[i].second.inline_text();
    return s;
}

// Each array item goes on its own "- " line when it is flat. Otherwise a bare "-" line is followed
// by the item indented two more spaces. An empty array prints "(none)".
void Report::write_text(std::ostream& out, int indent) const {
    std::string pad(size_t(indent), ' ');
    if (type_ == kArray) {
        if (items_.empty()) out << pad << "(none)\n";
        for (const Report& item : items_) {
            if (item.flat()) {
                out << pad << "- " << item.inline_text() << "\n";
            } else {
                out << pad << "-\n";
                item.write_text(out, indent + 2);
            }
        }
        return;
    }
    if (type_ == kScalar) {
        out << pad << scalar_ << "\n";
        return;
    }
    for (const auto& [key, value] : members_) {
        // Arrays of one to eight scalars print inline, like "position: [3, 4]". Empty or longer
        // arrays go below their key.
        if (value.type_ == kScalar || (value.type_ == kArray && value.flat() && !value.items_.empty() &&
                                       value.items_.size() <= 8)) {
            out << pad << key << ": " << value.inline_text() << "\n";
        } else if (value.type_ == kObject && value.flat()) {
            out << pad << key << ": " << value.inline_text() << "\n";
        } else {
            out << pad << key << ":\n";
            value.write_text(out, indent + 2);
        }
    }
}
