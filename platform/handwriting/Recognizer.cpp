/*
 * Turns ink into ranked text. Recognize posts a job to the one worker thread, which loads the
 * model if that was put off, runs RecognizeNow and hands the outcome to the main queue.
 * RecognizeNow cleans and segments the ink, classifies each character and lets look-alikes share
 * the top score. It then settles one symbol per character, through ReadLine when the model has a
 * text model and by weighing digits against letters otherwise. The candidates are composed last,
 * from the chosen symbols and the spacing kept beside them.
 */
#include "platform/handwriting/Recognizer.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "platform/core/MainQueue.h"
#include "platform/handwriting/LoadedModel.h"
#include "platform/handwriting/ModelIndex.h"

namespace hw {
namespace {

// How many symbols the classifier is asked for; ShareLookAlikes can make the list longer.
constexpr std::size_t kBest = 8;
constexpr float kClose = 2.0f;  // look-alikes this close in score are decided by context
// These come on top of the best reading, so a result holds at most four candidates.
constexpr std::size_t kAlternatives = 3;
// Reading a line with its context: how far below a character's best score a reading is still
// weighed, the weights of the classifier's score and of the text's likelihood, the cost of a
// bracket that closes none or is left open, and how many readings are followed at a time (chosen
// on generated writers' lines).
constexpr float kReach = 4.0f;
constexpr float kShapeWeight = 2.0f;
constexpr float kTextWeight = 1.0f;
constexpr float kUnbalanced = 4.0f;
constexpr std::size_t kBeam = 24;

// The one thread all recognizers share.
class Worker {
  public:
    // Made on first use and destroyed at exit, where the destructor waits for the thread.
    static Worker& Shared() {
        static Worker worker;
        return worker;
    }
    void Post(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // The thread starts with the first job; holding the mutex keeps two callers from both
        // starting it.
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        wake_.notify_one();
    }
    // A running job is finished first, while jobs still queued are dropped, as Run looks at stop_
    // before the queue.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
    }

  private:
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                if (stop_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs with the mutex released, so Post need not wait for a recognition to end.
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

// Look-alikes (1 l I, 0 O o, x X ×) differ little or not at all in shape: for a plain upright
// stroke the classifier scores one of them and the others as low as any stranger. So the
// look-alikes of the best reading count as likely as it, and the line's context decides.
void ShareLookAlikes(const Alphabet& alphabet, std::vector<std::pair<std::string, float>>& best) {
    // Needs a non-empty list, best first; RecognizeNow skips characters without any reading.
    const int group = alphabet.GroupOf(best[0].first);
    if (group < 0) return;
    const float top = best[0].second;
    for (const auto& member : alphabet.Groups()[static_cast<std::size_t>(group)]) {
        auto it = std::find_if(best.begin(), best.end(),
                               [&](const auto& s) { return s.first == member; });
        if (it == best.end())
            best.emplace_back(member, top);
        else
            it->second = top;
    }
    std::stable_sort(best.begin(), best.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
}

// Brackets and punctuation count as operators too, being neither digit nor letter.
bool IsOperator(const std::string& s) {
    return !Alphabet::IsDigit(s) && !Alphabet::IsLetter(s);
}

// The likeliest reading of one line, for each character the index into its `best`: the
// classifier's alternatives weighed with the text model (a beam over the last two symbols and the
// depth of open brackets).
std::vector<std::size_t> ReadLine(const CharacterModel& text,
                                  const std::vector<Recognizer::Reading>& readings,
                                  std::size_t first, std::size_t end,
                                  const std::vector<bool>& spaceBefore) {
    // A partial reading: the ids of its last two symbols, the brackets still open and the score so
    // far.
    struct Hypothesis {
        int a, b, depth;
        float score;
        std::size_t parent, k;  // the hypothesis it grew from (in the step before) and its choice
    };
    // steps[s] is the beam after s characters, so a parent is a position in steps[s - 1]; step 0
    // holds the lone start.
    std::vector<std::vector<Hypothesis>> steps{{{text.Start(), text.Start(), 0, 0, 0, 0}}};
    int open = text.Id("("), close = text.Id(")");
    std::vector<Hypothesis> next;
    for (std::size_t r = first; r < end; ++r) {
        const auto& best = readings[r].best;
        const auto& beam = steps.back();
        next.clear();
        for (std::size_t p = 0; p < beam.size(); ++p) {
            const auto& h = beam[p];
            int a = h.a, b = h.b;
            float base = h.score;
            // The space is the segmenter's decision, not a choice here: it is scored as text and
            // moves into the context, so the next symbol is judged as the start of a word.
            if (spaceBefore[r - first]) {
                base += kTextWeight * text.LogProbability(a, b, text.Space());
                a = b;
                b = text.Space();
            }
            for (std::size_t k = 0; k < best.size(); ++k) {
                // The list is sorted, so the first score out of reach ends it: of 10, 7 and 5.5
                // the last is 4.5 below and is not followed.
                if (best[0].second - best[k].second > kReach) break;
                int c = text.Id(best[k].first);
                // The text model cannot score a symbol it does not know, so that reading is
                // dropped.
                if (c < 0) continue;
                int depth = h.depth + (c == open) - (c == close);
                // A symbol one point below the best loses 2 here and must win that back in log
                // probability. A closing bracket at depth 0 costs kUnbalanced, and its depth is
                // stored as 0 so that later brackets count afresh.
                float score = base + kShapeWeight * (best[k].second - best[0].second) +
                              kTextWeight * text.LogProbability(a, b, c) -
                              (depth < 0 ? kUnbalanced : 0);
                next.push_back({b, c, std::max(depth, 0), score, p, k});
            }
        }
        // Keep the best of those that agree on what follows.
        std::sort(next.begin(), next.end(),
                  [](const auto& x, const auto& y) { return x.score > y.score; });
        std::vector<Hypothesis> kept;
        // What is added later depends on a, b and depth alone, so a lower score with the same
        // three can never catch up. As next is sorted, the first of each such kind is the one to
        // keep.
        for (const auto& n : next) {
            if (kept.size() >= kBeam) break;
            bool same = false;
            for (const auto& k : kept)
                same = same || (k.a == n.a && k.b == n.b && k.depth == n.depth);
            if (!same) kept.push_back(n);
        }
        // No reading of this character is known to the text model. The empty answer leaves the
        // whole line on the classifier's first choices.
        if (kept.empty()) return {};
        steps.push_back(std::move(kept));
    }
    // Closes a reading: the likelihood that the text ends here, less a charge for each bracket
    // left open.
    auto final = [&](const Hypothesis& h) {
        return h.score + kTextWeight * text.LogProbability(h.a, h.b, text.End()) -
               kUnbalanced * static_cast<float>(h.depth);
    };
    const auto& last = steps.back();
    std::size_t at = static_cast<std::size_t>(
        std::max_element(last.begin(), last.end(),
                         [&](const auto& x, const auto& y) { return final(x) < final(y); }) -
        last.begin());
    std::vector<std::size_t> choice(steps.size() - 1);
    // Walks back from the best ending: step s holds the choice for character s - 1, and its parent
    // gives the place in the step before.
    for (std::size_t s = steps.size() - 1; s > 0; --s) {
        choice[s - 1] = steps[s][at].k;
        at = steps[s][at].parent;
    }
    return choice;
}

}  // namespace

std::shared_ptr<Recognizer> Recognizer::Make(const Model& model) {
    const ModelIndex* index = ModelIndex::Shared();
    if (!index) return nullptr;
    const auto* entry = index->ForId(model.identifier.modelId);
    if (!entry) return nullptr;
    auto loaded = LoadedModel::ForEntry(*index, *entry);
    if (!loaded) return nullptr;
    return std::make_shared<Recognizer>(std::move(loaded));
}

std::shared_ptr<Recognizer> Recognizer::MakeLoadingLater(const Model& model) {
    const ModelIndex* index = ModelIndex::Shared();
    if (!index) return nullptr;
    const auto* entry = index->ForId(model.identifier.modelId);
    if (!entry) return nullptr;
    auto slot = std::make_shared<ModelSlot>();
    // Holds copies of the index and entry, since OverrideDirectory may destroy the shared ones
    // before the load runs.
    slot->load = [index = *index, entry = *entry] { return LoadedModel::ForEntry(index, entry); };
    return std::shared_ptr<Recognizer>(new Recognizer(std::move(slot)));
}

Recognizer::Recognizer(std::shared_ptr<const LoadedModel> model)
    : slot_(std::make_shared<ModelSlot>()) {
    slot_->model = std::move(model);
}

// The recognizer must be owned by a shared_ptr: otherwise the weak pointer is empty and the
// completion is not called. The job shares the slot, so the model outlives a recognizer released
// meanwhile.
void Recognizer::Recognize(const Ink& ink, Completion completion) {
    Worker::Shared().Post([weak = weak_from_this(), slot = slot_, ink,
                           completion = std::move(completion),
                           work = core::MainQueue::Main().BeginBackgroundWork()]() mutable {
        // Tried once, on the first ink: load is cleared even when it returned nullptr, and later
        // inks then get kModelUnavailable too.
        if (slot->load) {
            slot->model = slot->load();
            slot->load = nullptr;
        }
        Outcome outcome;
        try {
            if (slot->model) {
                outcome = RecognizeNow(*slot->model, ink);
            } else {
                outcome.error = RecognitionError::FromCode(RecognitionError::kModelUnavailable);
            }
        } catch (const std::bad_alloc&) {
            // Out of memory on this thread: the ink is too large for this machine, not a crash.
            outcome = {};
            outcome.error = RecognitionError::FromCode(RecognitionError::kTooLarge);
        }
        core::MainQueue::Main().Async([weak, completion = std::move(completion),
                                       work = std::move(work), result = std::move(outcome.result),
                                       error = std::move(outcome.error)] {
            // Checked on arrival in the main queue, so a recognizer released while its ink was
            // being read still silences the completion.
            if (weak.expired() || !completion) return;
            completion(result, error);
        });
    });
}

Recognizer::Outcome Recognizer::RecognizeNow(const LoadedModel& model, const Ink& ink) {
    Outcome outcome;
    Ink clean;
    if (auto code = Segmenter::Clean(ink, clean)) {
        outcome.error = RecognitionError::FromCode(*code);
        return outcome;
    }
    // Comes before Segment, whose touch test compares points only: two long lines with few points
    // could cross without being noticed.
    Segmenter::Densify(clean);
    auto lines = Segmenter::Segment(clean);
    const Alphabet& alphabet = model.GetAlphabet();

    struct Slot {
        std::size_t reading;  // index into outcome.readings
        bool spaceBefore;
        bool lineStart;
    };
    std::vector<Slot> slots;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto& line = lines[l];
        std::size_t first = outcome.readings.size();
        for (std::size_t c = 0; c < line.characters.size(); ++c) {
            const auto& ch = line.characters[c];
            auto best = model.Classify(Segmenter::Normalized(clean, line, ch), kBest);
            if (best.empty()) continue;
            ShareLookAlikes(alphabet, best);
            // Pushed together with its reading, so slots[r] describes readings[r]; the spaces
            // gathered below rely on that.
            slots.push_back({outcome.readings.size(), ch.spaceBefore, c == 0 && l > 0});
            outcome.readings.push_back({ch.box, best, best[0].first});
        }
        if (const CharacterModel* text = model.Context()) {
            std::vector<bool> spaces;
            for (std::size_t r = first; r < outcome.readings.size(); ++r)
                spaces.push_back(slots[r].spaceBefore);
            // Holds one choice per character of the line, or none at all, in which case the loop
            // changes nothing.
            auto choice = ReadLine(*text, outcome.readings, first, outcome.readings.size(), spaces);
            for (std::size_t r = first; r < first + choice.size(); ++r)
                outcome.readings[r].chosen = outcome.readings[r].best[choice[r - first]].first;
            continue;
        }
        // Context: a line mostly of digits and operators prefers them among close look-alikes.
        int numeric = 0, letters = 0;
        // Counts the first choices of the line; digits and operators go into numeric together.
        for (std::size_t r = first; r < outcome.readings.size(); ++r)
            (Alphabet::IsLetter(outcome.readings[r].chosen) ? letters : numeric)++;
        for (std::size_t r = first; r < outcome.readings.size(); ++r) {
            auto& reading = outcome.readings[r];
            int group = alphabet.GroupOf(reading.chosen);
            if (group < 0) continue;
            // A character's own vote is taken out, so it cannot argue for itself. In l25 the
            // counts are 2 and 1, and for the l they become 2 > 0, so a 1 is wanted. A tie, such
            // as a character alone in its line, goes to letters.
            bool wantNumeric = numeric - (Alphabet::IsLetter(reading.chosen) ? 0 : 1) >
                               letters - (Alphabet::IsLetter(reading.chosen) ? 1 : 0);
            // The first fitting look-alike wins, so a choice that already fits stays, as does one
            // without a fitting alternative.
            for (const auto& [symbol, score] : reading.best) {
                if (reading.best[0].second - score > kClose) break;
                if (alphabet.GroupOf(symbol) != group) continue;
                bool fits = wantNumeric ? IsOperator(symbol) || Alphabet::IsDigit(symbol)
                                        : Alphabet::IsLetter(symbol);
                if (fits) {
                    reading.chosen = symbol;
                    break;
                }
            }
        }
    }
    if (outcome.readings.empty()) {
        outcome.error = RecognitionError::FromCode(RecognitionError::kNoContent);
        return outcome;
    }

    // Builds the whole text with one reading replaced; SIZE_MAX matches no reading and gives the
    // text as chosen.
    auto compose = [&](std::size_t swapped, const std::string& replacement) {
        std::string text;
        for (const auto& slot : slots) {
            if (slot.lineStart)
                text += '\n';
            else if (slot.spaceBefore)
                text += ' ';
            text += slot.reading == swapped ? replacement : outcome.readings[slot.reading].chosen;
        }
        return text;
    };
    // The score is the mean of the classifier's scores for the chosen symbols, after look-alikes
    // were levelled; the text model's likelihood is not part of it.
    double total = 0;
    for (const auto& r : outcome.readings)
        for (const auto& [s, score] : r.best)
            if (s == r.chosen) total += score;
    RecognitionResult result;
    result.candidates.push_back(
        {compose(SIZE_MAX, {}), total / static_cast<double>(outcome.readings.size())});
    // Alternatives: the least certain characters, each swapped for its next choice.
    std::vector<std::pair<float, std::size_t>> doubt;
    // Doubt is the gap between the two best scores, so levelled look-alikes have a gap of 0 and
    // are offered first.
    for (std::size_t r = 0; r < outcome.readings.size(); ++r)
        if (outcome.readings[r].best.size() > 1)
            doubt.emplace_back(
                outcome.readings[r].best[0].second - outcome.readings[r].best[1].second, r);
    // Equal gaps fall back to the reading's index, the earlier character first.
    std::sort(doubt.begin(), doubt.end());
    for (std::size_t k = 0; k < doubt.size() && result.candidates.size() <= kAlternatives; ++k) {
        const auto& r = outcome.readings[doubt[k].second];
        // Where context moved the choice away from the classifier's first, the alternative goes
        // back to that first.
        const std::string& other = r.best[0].first == r.chosen ? r.best[1].first : r.best[0].first;
        std::string text = compose(doubt[k].second, other);
        // The gap is spread over all characters like the mean: a best score of 5 with a gap of 1
        // among 4 readings gives 4.75. Gaps rise through the loop, so the scores stay in falling
        // order.
        if (text != result.candidates[0].text)
            result.candidates.push_back(
                {text, result.candidates[0].score -
                           doubt[k].first / static_cast<double>(outcome.readings.size())});
    }
    outcome.result = std::move(result);
    return outcome;
}

}  // namespace hw
