#include "app/engine/StateText.h"

#include <utility>
#include <vector>

namespace engine {

namespace {

// Builds documents from parse events, as the library's own parser does.
class DocumentBuilder {
  public:
    nlohmann::json Root;

    void Value(nlohmann::json&& v) { Place(std::move(v)); }
    void Open(nlohmann::json&& container) { open_.push_back(Place(std::move(container))); }
    void Close() { open_.pop_back(); }
    void Key(std::string& key) { key_ = std::move(key); }
    bool Done() const { return open_.empty(); }
    void Reset() {
        Root = nullptr;
        open_.clear();
    }

  private:
    nlohmann::json* Place(nlohmann::json&& v) {
        if (open_.empty()) {
            Root = std::move(v);
            return &Root;
        }
        nlohmann::json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        nlohmann::json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }

    std::vector<nlohmann::json*> open_;
    std::string key_;
};

// The whole file goes into one document except the elements of top["history"]["history"]: each
// of those is built as a small document of its own, decoded into a line and dropped at once.
class Reader : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit Reader(StateText& out) : out_(out) {}

    nlohmann::json TakeTop() { return std::move(top_.Root); }

    bool null() override { return Scalar(nullptr); }
    bool boolean(bool b) override { return Scalar(b); }
    bool number_integer(number_integer_t n) override { return Scalar(n); }
    bool number_unsigned(number_unsigned_t n) override { return Scalar(n); }
    bool number_float(number_float_t n, const string_t&) override { return Scalar(n); }
    bool string(string_t& s) override { return Scalar(std::move(s)); }
    bool binary(binary_t& b) override { return Scalar(nlohmann::json::binary(std::move(b))); }

    bool start_object(std::size_t) override { return Open(nlohmann::json::object(), true); }
    bool start_array(std::size_t) override { return Open(nlohmann::json::array(), false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& k) override {
        if (line_) {
            line_->Key(k);
            return true;
        }
        // A key seen again replaces what came before, in the document and in the lines.
        const Role parent = roles_.back();
        if ((parent == Role::top && k == StateText::kHistoryKey) ||
            (parent == Role::record && k == "history")) {
            out_.Lines.reset();
        }
        key_ = k;
        top_.Key(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
        return false;
    }

  private:
    enum class Role { top, record, lines, other };

    bool Scalar(nlohmann::json&& v) {
        if (line_) {
            line_->Value(std::move(v));
            return true;
        }
        // A line that is no object does not decode.
        if (!roles_.empty() && roles_.back() == Role::lines) {
            out_.Lines.reset();
            return true;
        }
        top_.Value(std::move(v));
        return true;
    }

    bool Open(nlohmann::json&& container, bool isObject) {
        if (++depth_ > StateText::kMaxDepth) return false;
        if (line_) {
            line_->Open(std::move(container));
            return true;
        }
        const Role parent = roles_.empty() ? Role::other : roles_.back();
        if (parent == Role::lines) {
            if (!isObject) out_.Lines.reset();
            line_ = &lineBuilder_;
            line_->Reset();
            line_->Open(std::move(container));
            return true;
        }
        Role role = Role::other;
        if (roles_.empty()) {
            if (isObject) role = Role::top;
        } else if (parent == Role::top && isObject && key_ == StateText::kHistoryKey) {
            role = Role::record;
        } else if (parent == Role::record && !isObject && key_ == "history") {
            role = Role::lines;
            out_.Lines.emplace();
        }
        roles_.push_back(role);
        top_.Open(std::move(container));
        return true;
    }

    bool Close() {
        --depth_;
        if (line_) {
            line_->Close();
            if (line_->Done()) {
                if (out_.Lines) {
                    std::shared_ptr<CalcHistory::Item> line = CalcHistory::DecodeLine(line_->Root);
                    if (line) {
                        out_.Lines->push_back(std::move(line));
                    } else {
                        out_.Lines.reset();
                    }
                }
                line_ = nullptr;
            }
            return true;
        }
        roles_.pop_back();
        top_.Close();
        return true;
    }

    StateText& out_;
    DocumentBuilder top_;
    DocumentBuilder lineBuilder_;
    DocumentBuilder* line_ = nullptr;  // set while inside one of the lines
    std::vector<Role> roles_;
    std::string key_;
    int depth_ = 0;
};

}  // namespace

std::optional<StateText> StateText::Parse(std::string_view text) {
    StateText state;
    Reader reader(state);
    if (!nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json,
                                   /*strict=*/true)) {
        return std::nullopt;
    }
    state.Top = reader.TakeTop();
    return state;
}

std::string StateText::Write(nlohmann::json top, const CalcHistory& history) {
    if (!top.is_object()) top = nlohmann::json::object();
    top.erase(std::string(kHistoryKey));
    std::string text = top.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.pop_back();  // the closing brace
    if (text.size() > 1) text += ',';
    text += '"';
    text += kHistoryKey;
    text += "\":";
    history.AppendSavedText(text);
    text += '}';
    return text;
}

}  // namespace engine
