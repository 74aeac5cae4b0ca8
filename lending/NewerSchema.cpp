/*
 * Every call reads the schema version the data module holds, so enableWithSchema follows whatever
 * was read when the database was opened, and it clears the tooltip whenever the schema is new
 * enough.
 */
#include "NewerSchema.h"

#include "framework/DataModule.h"
#include "schema/Schema.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace lending {

bool renewalsEnabled() {
    return schema::hasRenewals(framework::dm().SchemaVersion);
}

QString upgradeHint() {
    return u"需先升级数据库：请关闭程序后运行 quillet-db upgrade"_s;
}

void enableWithSchema(QWidget* control, bool on) {
    const bool schemaReady = renewalsEnabled();
    control->setEnabled(on && schemaReady);
    control->setToolTip(schemaReady ? QString() : upgradeHint());
}

} // namespace lending
