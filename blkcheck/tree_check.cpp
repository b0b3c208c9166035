#include "blkcheck/tree_check.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "blkcheck/ordered_run.h"
#include "blkcheck/report.h"
#include "blkcheck/verify.h"
#include "common/tree_walk.h"

namespace blkcheck {
namespace {

// One file to check, or an error met while the names were resolved and the
// folders walked, in the order of the output.
struct Item {
    std::string name;
    std::string path;
    bool named = false;                // named on the command line: checked in full
    std::optional<FileReport> report;  // already known
};

Item file_item(const std::string &name, const std::string &path, bool named) {
    Item item;
    item.name = name;
    item.path = path;
    item.named = named;
    return item;
}

Item error_item(const FileReport &report) {
    Item item;
    item.name = report.name;
    item.report = report;
    return item;
}

// Items are checked and printed a batch at a time while the walk goes on,
// so that a walk of millions of files holds only a batch of them.
class Batches {
public:
    explicit Batches(const Settings &settings) : settings_(settings) {}

    void add(Item item) {
        items_.push_back(std::move(item));
        if (items_.size() == kItems) {
            flush();
        }
    }

    void flush() {
        run_in_order(
            items_.size(), worth_threads(),
            [&](size_t i) {
                Item &item = items_[i];
                if (!item.report) {
                    item.report = item.named
                                      ? check_path(item.name, item.path, settings_.function)
                                      : check_in_tree(item.name, item.path, settings_.function);
                }
            },
            [&](size_t i) {
                print_report(*items_[i].report, settings_);
                tally_.add(items_[i].report->result);
            });
        items_.clear();
    }

    const Tally &tally() const { return tally_; }

private:
    static constexpr size_t kItems = 4096;
    const Settings &settings_;
    std::vector<Item> items_;
    Tally tally_;
};

void walk_names(const Settings &settings, Batches &batches) {
    for (const std::string &name : settings.names) {
        std::filesystem::file_status status;
        FileReport error;
        const auto path = resolve_named(name, status, error);
        if (!path) {
            batches.add(error_item(error));
        } else if (std::filesystem::is_directory(status)) {
            morvex_common::walk_tree(
                name, *path,
                [&](const std::string &file_name, const std::string &file_path) {
                    batches.add(file_item(file_name, file_path, false));
                },
                [&](const std::string &folder_name, const std::string &) {
                    batches.add(error_item(
                        error_report(folder_name, "Error, can't read " + folder_name + ".")));
                });
        } else if (std::filesystem::is_regular_file(status)) {
            batches.add(file_item(name, *path, true));
        } else {
            batches.add(error_item(error_report(name, "Error, " + name + " is not a file.")));
        }
    }
    batches.flush();
}

}  // namespace

int check_tree(const Settings &settings) {
    Batches batches(settings);
    walk_names(settings, batches);
    const Tally &tally = batches.tally();
    print_summary(tally, settings);
    int worst = kUnchanged;
    for (const Result r : {Result::changed, Result::no_record, Result::error}) {
        if (tally[r] > 0 && exit_code(r) > worst) {
            worst = exit_code(r);
        }
    }
    // A tree without a single protected file is not a passed check.
    const int32_t checked = tally[Result::unchanged] + tally[Result::changed] +
                            tally[Result::no_record] + tally[Result::error];
    return checked == 0 ? kNoRecord : worst;
}

}  // namespace blkcheck
