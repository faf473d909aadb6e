#pragma once
#include <QString>

// The application's pages by name. A feature registers its own under these names; a screen that
// opens another feature's page names it through here, never by a file of that feature.
namespace Page {
inline const QString AddProduct = QStringLiteral("AddProductScreen");
inline const QString AppHome = QStringLiteral("AppHomeScreen");
inline const QString AppInfo = QStringLiteral("AppInfoScreen");
inline const QString CashierManagement = QStringLiteral("CashierManagementScreen");
inline const QString CreatePurchaseOrder = QStringLiteral("CreatePurchaseOrderScreen");
inline const QString CustomerDetail = QStringLiteral("CustomerDetailScreen");
inline const QString CustomerList = QStringLiteral("CustomerListScreen");
inline const QString Dashboard = QStringLiteral("DashboardScreen");
inline const QString EditProfile = QStringLiteral("EditProfileScreen");
inline const QString Login = QStringLiteral("LoginScreen");
inline const QString Notification = QStringLiteral("NotificationScreen");
inline const QString OrdersList = QStringLiteral("OrdersListScreen");
inline const QString Pos = QStringLiteral("PosScreen");
inline const QString PrinterSettings = QStringLiteral("PrinterSettingsScreen");
inline const QString ProductDetail = QStringLiteral("ProductDetailScreen");
inline const QString ProductList = QStringLiteral("ProductListScreen");
inline const QString Profile = QStringLiteral("ProfileScreen");
inline const QString PurchaseOrderDetail = QStringLiteral("PurchaseOrderDetailScreen");
inline const QString PurchaseOrderList = QStringLiteral("PurchaseOrderListScreen");
inline const QString Register = QStringLiteral("RegisterScreen");
inline const QString ServerUrlSetup = QStringLiteral("ServerUrlSetupScreen");
inline const QString Splash = QStringLiteral("SplashScreen");
inline const QString SuperAdminDashboard = QStringLiteral("SuperAdminDashboardScreen");
inline const QString SupplierList = QStringLiteral("SupplierListScreen");
inline const QString WaitingSales = QStringLiteral("WaitingSalesScreen");
} // namespace Page
