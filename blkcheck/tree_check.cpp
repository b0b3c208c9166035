#include "blkcheck/tree_check.h"

#include <filesystem>
#include <optional>
#include <string>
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

std::vector<Item> items_of(const Settings &settings) {
    std::vector<Item> items;
    for (const std::string &name : settings.names) {
        std::filesystem::file_status status;
        FileReport error;
        const auto path = resolve_named(name, status, error);
        if (!path) {
            items.push_back(error_item(error));
        } else if (std::filesystem::is_directory(status)) {
            morvex_common::walk_tree(
                name, *path,
                [&](const std::string &file_name, const std::string &file_path) {
                    items.push_back(file_item(file_name, file_path, false));
                },
                [&](const std::string &folder_name, const std::string &) {
                    items.push_back(error_item(
                        error_report(folder_name, "Error, can't read " + folder_name + ".")));
                });
        } else if (std::filesystem::is_regular_file(status)) {
            items.push_back(file_item(name, *path, true));
        } else {
            items.push_back(error_item(error_report(name, "Error, " + name + " is not a file.")));
        }
    }
    return items;
}

}  // namespace

int check_tree(const Settings &settings) {
    std::vector<Item> items = items_of(settings);
    Tally tally;
    run_in_order(
        items.size(), worth_threads(),
        [&](size_t i) {
            Item &item = items[i];
            if (!item.report) {
                item.report = item.named ? check_path(item.name, item.path, settings.function)
                                         : check_in_tree(item.name, item.path, settings.function);
            }
        },
        [&](size_t i) {
            print_report(*items[i].report, settings);
            tally.add(items[i].report->result);
            items[i] = Item{};
        });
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
