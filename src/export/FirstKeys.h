#pragma once

#include "ExportObserver.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <utility>
#include <vector>

// The first keys of one kind by their line, without holding all keys of that kind.
class FirstKeys {
public:
    explicit FirstKeys(int count = FileChanges::ListedKeys) : count_(count) {}

    // The key must outlive keys().
    void offer(qint32 line, QStringView key) {
        if (int(heap_.size()) == count_) {
            if (line > heap_.front().first)
                return;
            std::pop_heap(heap_.begin(), heap_.end(), byLine);
            heap_.pop_back();
        }
        heap_.emplace_back(line, key);
        std::push_heap(heap_.begin(), heap_.end(), byLine);
    }
    QStringList keys() {
        std::sort_heap(heap_.begin(), heap_.end(), byLine);
        QStringList keys;
        for (const auto& [line, key] : heap_)
            keys.append(key.toString());
        return keys;
    }

private:
    static bool byLine(const std::pair<qint32, QStringView>& a,
                       const std::pair<qint32, QStringView>& b) {
        return a.first < b.first;
    }
    int count_;
    // A heap with the latest line on top, the one to drop for an earlier line.
    std::vector<std::pair<qint32, QStringView>> heap_;
};

