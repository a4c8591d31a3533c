#pragma once

#include "main/app_export.h"

#include "models/detected_feature.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace markora {

// Changes one recognised feature's texts and criticality before it becomes a balloon.
class MARKORA_APP_EXPORT FeatureEditDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeatureEditDialog)

public:
    // `position` is the feature's place in the review list, from 1.
    FeatureEditDialog(const DetectedFeature &feature, int position, QWidget *parent = nullptr);

    // The feature with the trimmed field texts and the chosen criticality; every other field
    // as it was handed in.
    DetectedFeature feature() const;

private:
    DetectedFeature m_feature;
    QLineEdit *m_description;
    QLineEdit *m_nominal;
    QLineEdit *m_plus;
    QLineEdit *m_minus;
    QComboBox *m_criticality;
};

} // namespace markora
