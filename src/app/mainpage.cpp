/*
 * Stores a tab page's id and context and gives the page a vertical layout with 6-pixel margins.
 */
#include "mainpage.h"

#include <QVBoxLayout>

namespace app {

MainPage::MainPage(MainPageId id, MainContext& context, QWidget* parent)
    : QWidget(parent), id_(id), context_(context), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(6, 6, 6, 6);
}

} // namespace app
